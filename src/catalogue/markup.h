// Finding things in a page's markup by matching bytes: tags by name in any letter case, an
// attribute's value, an address as it stands in markup. Every search is bounded by the bytes it is
// given and runs once over them.
#ifndef MORIVANE_CATALOGUE_MARKUP_H_
#define MORIVANE_CATALOGUE_MARKUP_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The first place from `from` on where `text` holds `lower` in any letter case, or npos; a
// pattern without letters is found as it stands. Fast on any text, however often it holds the
// pattern's first byte.
std::size_t find_folded(std::string_view text, std::string_view lower, std::size_t from = 0);

// The first tag `<name` (lower case) in `text` from `from` on: the name followed by a space, a '/'
// or the tag's end, so that "<a" is no "<abbr".
std::size_t find_tag(std::string_view text, std::string_view name, std::size_t from);

// The tag that begins at `at`, up to its '>' (one inside a quoted value ends nothing), however
// long: an <img> whose src is a data: URI runs to tens of kilobytes.
std::string_view whole_tag_at(std::string_view text, std::size_t at);

// The same, at most k_longest_tag bytes, so that quotes left open cannot make the search run over
// the page again for every tag.
inline constexpr std::size_t k_longest_tag = 4096;
std::string_view tag_at(std::string_view text, std::size_t at);

// The value of the attribute `name` (lower case) in the tag `tag`, quoted or not; nullopt when
// the tag has none.
std::optional<std::string_view> attribute(std::string_view tag, std::string_view name);

// An attribute's value with &amp; read as "&", the one reference an address in markup holds.
std::string without_amp(std::string_view value);

// An address as it stands in markup ends at a quote, a space or a tag's end.
bool ends_address(char c);

// The address that begins at `at`, up to its end.
std::string_view address_at(std::string_view text, std::size_t at);

#endif  // MORIVANE_CATALOGUE_MARKUP_H_
