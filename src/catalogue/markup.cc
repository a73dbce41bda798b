// Finding things in markup.
#include "catalogue/markup.h"

#include <algorithm>
#include <cstring>

#include "text/ascii.h"

// A first byte that is no letter is looked for with memchr, a letter byte by byte: both once over
// `text`.
std::size_t find_folded(std::string_view text, std::string_view lower, std::size_t from) {
  const char first = lower[0];
  const bool letter = first >= 'a' && first <= 'z';
  for (std::size_t at = from; at < text.size(); ++at) {
    if (!letter) {
      const void* found = std::memchr(text.data() + at, first, text.size() - at);
      if (found == nullptr) return std::string_view::npos;
      at = static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
    } else if (lower_ascii(text[at]) != first) {
      continue;
    }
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
  char quote = '\0';
  std::size_t end = at;
  for (; end < text.size(); ++end) {
    if (quote != '\0') {
      if (text[end] == quote) quote = '\0';
    } else if (text[end] == '"' || text[end] == '\'') {
      quote = text[end];
    } else if (text[end] == '>') {
      break;
    }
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
