// Finding things in markup.
#include "catalogue/markup.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "text/ascii.h"

namespace {

// Sixteen bytes as one value: GCC's and clang's vector types, which compile to SSE2 on x86-64 and
// to NEON on aarch64, so one source serves every build.
using bytes16 = unsigned char __attribute__((vector_size(16)));

bytes16 load16(const char* at) {
  bytes16 v;
  std::memcpy(&v, at, sizeof v);
  return v;
}

bytes16 splat16(unsigned char c) {
  bytes16 v;
  std::memset(&v, c, sizeof v);
  return v;
}

// What a byte is ORed with before it is compared with `c` of a lower-case pattern: 0x20 folds an
// upper-case letter onto its lower case (and only the two cases of a letter meet there).
unsigned char fold_bit(char c) { return c >= 'a' && c <= 'z' ? 0x20 : 0; }

// The first candidate of a block's mask, what comparing two such values gives (0xFF where they
// are equal, 0 elsewhere): the place of its lowest byte 0xFF (every build is little-endian), or 16.
template <typename mask16>
std::size_t first_in_block(mask16 mask) {
  static_assert(sizeof mask == 16);
  std::uint64_t halves[2];
  std::memcpy(halves, &mask, sizeof halves);
  if (halves[0] != 0) return static_cast<std::size_t>(std::countr_zero(halves[0])) / 8;
  if (halves[1] != 0) return 8 + static_cast<std::size_t>(std::countr_zero(halves[1])) / 8;
  return 16;
}

// The first '"', '\'' or '>' in `text` from `from` on, or text.size(): what ends a tag or opens a
// quoted value in it, sixteen places tested at once.
std::size_t find_tag_stop(std::string_view text, std::size_t from) {
  const bytes16 double_quote = splat16('"');
  const bytes16 single_quote = splat16('\'');
  const bytes16 tag_end = splat16('>');
  std::size_t at = from;
  for (; text.size() - at >= 16; at += 16) {
    const bytes16 v = load16(text.data() + at);
    const std::size_t i =
        first_in_block((v == double_quote) | (v == single_quote) | (v == tag_end));
    if (i < 16) return at + i;
  }
  while (at < text.size() && text[at] != '"' && text[at] != '\'' && text[at] != '>') ++at;
  return at;
}

}  // namespace

// Candidates are places where the pattern's first and last bytes stand, in either case, sixteen
// places tested at once; only those are compared whole. The two ends of a pattern are much less
// often met together than its first byte, or its first two ("<!--<!--..." holds "<!" every four
// bytes but never "<" and "(" twenty bytes apart, and "<a <a <a" no "<" and "e" ten bytes apart),
// so that a page full of one tag's start does not slow the search for another. Each byte is
// looked at once, plus once for each candidate.
std::size_t find_folded(std::string_view text, std::string_view lower, std::size_t from) {
  if (lower.size() < 2) {
    for (std::size_t at = from; at < text.size(); ++at) {
      if (folded_at(text, at, lower)) return at;
    }
    return std::string_view::npos;
  }
  if (text.size() < lower.size() || from > text.size() - lower.size()) {
    return std::string_view::npos;
  }
  const std::size_t last = text.size() - lower.size();  // the last place a match may start
  const bytes16 fold0 = splat16(fold_bit(lower[0]));
  const std::size_t end = lower.size() - 1;
  const bytes16 fold_end = splat16(fold_bit(lower[end]));
  const bytes16 want0 = splat16(static_cast<unsigned char>(lower[0]));
  const bytes16 want_end = splat16(static_cast<unsigned char>(lower[end]));
  std::size_t at = from;
  // A block of sixteen starts needs their last bytes too: `end` more.
  for (; last - at >= 16; at += 16) {
    const auto hits = ((load16(text.data() + at) | fold0) == want0) &
                      ((load16(text.data() + at + end) | fold_end) == want_end);
    std::uint64_t halves[2];
    std::memcpy(halves, &hits, sizeof halves);
    // Each candidate is a byte 0xFF; the lowest byte of a half is its first place (every build
    // is little-endian).
    for (std::size_t half = 0; half < 2; ++half) {
      for (std::uint64_t left = halves[half]; left != 0;) {
        const std::size_t i = half * 8 + static_cast<std::size_t>(std::countr_zero(left)) / 8;
        if (folded_at(text, at + i, lower)) return at + i;
        left &= ~(std::uint64_t{0xFF} << (i % 8 * 8));
      }
    }
  }
  for (; at <= last; ++at) {
    if (folded_at(text, at, lower)) return at;
  }
  return std::string_view::npos;
}

bool ends_address(char c) {
  return is_space(c) || c == '"' || c == '\'' || c == '<' || c == '>' || c == '\0';
}

std::string_view address_at(std::string_view text, std::size_t at) {
  std::size_t end = at;
  while (end < text.size() && !ends_address(text[end])) ++end;
  return text.substr(at, end - at);
}

std::optional<std::string_view> attribute(std::string_view tag, std::string_view name) {
  for (std::size_t at = find_folded(tag, name); at != std::string_view::npos;
       at = find_folded(tag, name, at + 1)) {
    if (at == 0 || !is_space(tag[at - 1])) continue;
    std::size_t i = at + name.size();
    while (i < tag.size() && is_space(tag[i])) ++i;
    if (i >= tag.size() || tag[i] != '=') continue;
    ++i;
    while (i < tag.size() && is_space(tag[i])) ++i;
    if (i < tag.size() && (tag[i] == '"' || tag[i] == '\'')) {
      const std::size_t end = tag.find(tag[i], i + 1);
      if (end == std::string_view::npos) return std::nullopt;
      return tag.substr(i + 1, end - i - 1);
    }
    std::size_t end = i;
    while (end < tag.size() && !is_space(tag[end]) && tag[end] != '>') ++end;
    return tag.substr(i, end - i);
  }
  return std::nullopt;
}

std::string_view whole_tag_at(std::string_view text, std::size_t at) {
  std::size_t end = at;
  while (end < text.size()) {
    end = find_tag_stop(text, end);
    if (end == text.size() || text[end] == '>') break;
    const std::size_t close = text.find(text[end], end + 1);  // the quote's own end
    end = close == std::string_view::npos ? text.size() : close + 1;
  }
  return text.substr(at, end - at);
}

std::string_view tag_at(std::string_view text, std::size_t at) {
  return whole_tag_at(text.substr(0, std::min(text.size(), at + k_longest_tag)), at);
}

std::size_t find_tag(std::string_view text, std::string_view name, std::size_t from) {
  for (std::size_t at = find_folded(text, name, from); at != std::string_view::npos;
       at = find_folded(text, name, at + 1)) {
    const std::size_t after = at + name.size();
    if (after == text.size() || is_space(text[after]) || text[after] == '/' || text[after] == '>') {
      return at;
    }
  }
  return std::string_view::npos;
}

std::string without_amp(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (std::size_t at = 0; at < value.size(); ++at) {
    out += value[at];
    if (value[at] == '&' && folded_at(value, at + 1, "amp;")) at += 4;
  }
  return out;
}
