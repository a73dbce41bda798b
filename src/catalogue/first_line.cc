// The first line's allow-list. One pass over the line: each '<' either begins a tag that is
// allowed, which is copied (or rebuilt with its allowed attributes), or is written as &lt;. A tag
// is looked for over at most k_longest_line_tag bytes, so a line of unclosed quotes costs no more
// than a bounded look from each '<'.
#include "catalogue/first_line.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "text/ascii.h"

namespace {

constexpr std::size_t k_longest_line_tag = 2048;

struct tag_attribute {
  std::string name;  // lower case
  std::string_view value;
  bool has_value = false;
};

struct parsed_tag {
  std::string name;  // lower case
  bool closing = false;
  std::vector<tag_attribute> attributes;
  std::size_t size = 0;  // from '<' to '>' inclusive
};

// The tag at `at` (a '<'), as HTML's tokenizer reads it, or nullopt when no tag begins there or it
// does not end within k_longest_line_tag bytes.
std::optional<parsed_tag> tag_at(std::string_view line, std::size_t at) {
  const std::string_view text = line.substr(at, k_longest_line_tag);
  parsed_tag tag;
  std::size_t i = 1;
  if (i < text.size() && text[i] == '/') {
    tag.closing = true;
    ++i;
  }
  if (i >= text.size() || !is_letter(text[i])) return std::nullopt;
  while (i < text.size() && is_alnum(text[i])) tag.name += lower_ascii(text[i++]);
  if (i < text.size() && !is_space(text[i]) && text[i] != '/' && text[i] != '>') {
    return std::nullopt;  // a name with other bytes in it is no tag of the list
  }
  for (;;) {
    while (i < text.size() && (is_space(text[i]) || text[i] == '/')) ++i;
    if (i >= text.size()) return std::nullopt;
    if (text[i] == '>') {
      tag.size = i + 1;
      return tag;
    }
    tag_attribute attribute;
    while (i < text.size() && !is_space(text[i]) && text[i] != '/' && text[i] != '>' &&
           text[i] != '=') {
      attribute.name += lower_ascii(text[i++]);
    }
    while (i < text.size() && is_space(text[i])) ++i;
    if (i < text.size() && text[i] == '=') {
      ++i;
      while (i < text.size() && is_space(text[i])) ++i;
      if (i >= text.size()) return std::nullopt;
      attribute.has_value = true;
      if (text[i] == '"' || text[i] == '\'') {
        const std::size_t end = text.find(text[i], i + 1);
        if (end == std::string_view::npos) return std::nullopt;
        attribute.value = text.substr(i + 1, end - i - 1);
        i = end + 1;
      } else {
        const std::size_t start = i;
        while (i < text.size() && !is_space(text[i]) && text[i] != '>') ++i;
        attribute.value = text.substr(start, i - start);
      }
    }
    if (attribute.name.empty()) return std::nullopt;
    tag.attributes.push_back(std::move(attribute));
  }
}

// A colour as boards write it: a name or #rrggbb.
bool is_colour(std::string_view value) {
  if (value.starts_with('#')) value.remove_prefix(1);
  return !value.empty() && value.size() <= 20 && std::all_of(value.begin(), value.end(), is_alnum);
}

bool is_class_list(std::string_view value) {
  return value.size() <= 100 && std::all_of(value.begin(), value.end(), [](char c) {
           return is_alnum(c) || c == '-' || c == '_' || c == ' ';
         });
}

// An href of the line's own link: http, https or relative, and nothing a browser could read as
// another scheme. Only &amp; may stand for a byte, since any other reference could spell a colon;
// a value with bytes a browser drops or strips (controls, spaces) or that begins "//" or with a
// backslash (another host, a share on Windows) is refused.
std::optional<std::string> link_href(std::string_view value) {
  std::string href;
  for (std::size_t at = 0; at < value.size(); ++at) {
    const char c = value[at];
    if (static_cast<unsigned char>(c) <= ' ' || c == '\x7F' || c == '\\' || c == '"' || c == '<' ||
        c == '>') {
      return std::nullopt;
    }
    if (c == '&') {
      if (!folded_at(value, at + 1, "amp;")) return std::nullopt;
      at += 4;
    }
    href += c;
  }
  if (href.starts_with("//")) return std::nullopt;
  const std::size_t end = href.find_first_of(":/?#");
  if (end != std::string::npos && href[end] == ':') {
    const std::string_view scheme = std::string_view(href).substr(0, end);
    if (!(scheme.size() == 4 && folded_at(scheme, 0, "http")) &&
        !(scheme.size() == 5 && folded_at(scheme, 0, "https"))) {
      return std::nullopt;
    }
  }
  return href;
}

// The one attribute a tag may keep, and whether a value of it is allowed.
std::optional<std::string> allowed_value(const std::string& tag, const tag_attribute& attribute) {
  if (!attribute.has_value) return std::nullopt;
  if (tag == "font" && attribute.name == "color" && is_colour(attribute.value)) {
    return std::string(attribute.value);
  }
  if (tag == "span" && attribute.name == "class" && is_class_list(attribute.value)) {
    return std::string(attribute.value);
  }
  if (tag == "a" && attribute.name == "href") return link_href(attribute.value);
  return std::nullopt;
}

bool is_void(const std::string& name) { return name == "br"; }

bool is_allowed(const std::string& name) {
  constexpr std::string_view k_allowed[] = {"br", "b", "i", "s", "u", "font", "span", "a"};
  return std::find(std::begin(k_allowed), std::end(k_allowed), name) != std::end(k_allowed);
}

std::string amp_escaped(std::string_view value) {
  std::string out;
  for (const char c : value) {
    if (c == '&') {
      out += "&amp;";
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::string first_line_markup(std::string_view line) {
  std::string out;
  out.reserve(line.size());
  std::vector<std::string> open;
  std::size_t at = 0;
  while (at < line.size()) {
    const std::size_t next = line.find('<', at);
    out.append(line.substr(at, next - at));
    if (next == std::string_view::npos) break;
    at = next;
    const std::optional<parsed_tag> tag = tag_at(line, at);
    if (!tag || !is_allowed(tag->name)) {
      out += "&lt;";
      ++at;
      continue;
    }
    const std::string_view written = line.substr(at, tag->size);
    at += tag->size;
    if (tag->closing) {
      const auto match = std::find(open.rbegin(), open.rend(), tag->name);
      if (is_void(tag->name) || match == open.rend() || !tag->attributes.empty()) {
        out += "&lt;";
        out.append(written.substr(1));
        continue;
      }
      // Tags opened inside it close with it, as the parser would close them.
      while (open.back() != tag->name) {
        out += "</" + open.back() + ">";
        open.pop_back();
      }
      open.pop_back();
      out.append(written);
      continue;
    }
    bool as_written = true;
    std::string kept;
    for (const tag_attribute& attribute : tag->attributes) {
      const std::optional<std::string> value = allowed_value(tag->name, attribute);
      if (!value || !kept.empty()) {
        as_written = false;
        continue;
      }
      // A value that passed holds no space, quote or '>': as written, quoted or not, it ends
      // where it should.
      kept = " " + attribute.name + "=\"" + amp_escaped(*value) + "\"";
    }
    if (as_written) {
      out.append(written);
    } else {
      out += "<" + tag->name + kept + ">";
    }
    if (!is_void(tag->name)) open.push_back(tag->name);
  }
  while (!open.empty()) {
    out += "</" + open.back() + ">";
    open.pop_back();
  }
  return out;
}
