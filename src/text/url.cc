// Resolving addresses and decoding data: URIs.
#include "text/url.h"

#include <cctype>

#include "text/ascii.h"
#include "text/mime.h"

namespace {

// Where an address's scheme ends (its ':'), or npos when it has none: a letter, then letters,
// digits, '+', '-' or '.', then the colon.
std::size_t scheme_end(std::string_view address) {
  if (address.empty() || !std::isalpha(static_cast<unsigned char>(address[0]))) {
    return std::string_view::npos;
  }
  // Any other character ends the search, so the slash in "a/b:c" keeps its later colon from being
  // read as a scheme's.
  for (std::size_t at = 1; at < address.size(); ++at) {
    const char c = address[at];
    if (c == ':') return at;
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') break;
  }
  return std::string_view::npos;
}

// A path with its "." and ".." segments taken out (RFC 3986, 5.2.4).
std::string without_dot_segments(std::string_view path) {
  std::string out;
  while (!path.empty()) {
    if (path.starts_with("../")) {
      path.remove_prefix(3);
    } else if (path.starts_with("./") || path.starts_with("/./")) {
      path.remove_prefix(2);
    } else if (path == "/.") {
      path = "/";
    } else if (path.starts_with("/../") || path == "/..") {
      // "/.." alone becomes "/", so the result still ends in a slash; otherwise the slash that
      // opens the next segment stays in `path`. Then `out` loses its last segment with its slash:
      // "/b/c/../g" holds "/b/c", drops to "/b" and ends as "/b/g". With `out` already empty, a
      // surplus ".." changes nothing.
      path = path.size() == 3 ? std::string_view("/") : path.substr(3);
      const std::size_t slash = out.rfind('/');
      out.resize(slash == std::string::npos ? 0 : slash);
    } else if (path == "." || path == "..") {
      path = {};
    } else {
      // The search starts at 1 because a leading slash belongs to the segment it opens; each turn
      // therefore takes at least one character and the loop ends.
      const std::size_t next = path.find('/', 1);
      const std::size_t length = next == std::string_view::npos ? path.size() : next;
      out += path.substr(0, length);
      path.remove_prefix(length);
    }
  }
  return out;
}

}  // namespace

std::string resolve_address(std::string_view base, std::string_view reference) {
  reference = reference.substr(0, reference.find('#'));
  const std::size_t base_scheme = scheme_end(base);
  if (scheme_end(reference) != std::string_view::npos || base_scheme == std::string_view::npos) {
    return std::string(reference);
  }
  base = base.substr(0, base.find('#'));
  const std::string_view scheme = base.substr(0, base_scheme + 1);  // with its colon
  std::string_view rest = base.substr(base_scheme + 1);
  std::string_view authority;
  if (rest.starts_with("//")) {
    const std::size_t end = rest.find_first_of("/?", 2);
    authority = rest.substr(0, end);
    rest.remove_prefix(authority.size());
  }
  const std::string_view base_path = rest.substr(0, rest.find('?'));
  // Must come before the path cases, which would take "//g" for an absolute path.
  if (reference.starts_with("//")) return std::string(scheme) + std::string(reference);
  // The query is split off first, so dot segments inside it are left alone.
  const std::size_t query = reference.find('?');
  const std::string_view path = reference.substr(0, query);
  const std::string_view tail =
      query == std::string_view::npos ? std::string_view() : reference.substr(query);
  std::string merged;
  if (path.empty()) {
    merged = base_path;
    // `rest` still has the base's query, which only an empty reference keeps; "?y" replaces it.
    if (tail.empty()) return std::string(scheme) + std::string(authority) + std::string(rest);
  } else if (path.front() == '/') {
    merged = without_dot_segments(path);
  } else {
    const std::size_t slash = base_path.rfind('/');
    if (slash != std::string_view::npos) {
      merged = base_path.substr(0, slash + 1);
    } else if (!authority.empty()) {
      merged = "/";
    }
    merged += path;
    merged = without_dot_segments(merged);
  }
  return std::string(scheme) + std::string(authority) + merged + std::string(tail);
}

bool data_uri_bytes(std::string_view uri, std::string& bytes) {
  if (!folded_at(uri, 0, "data:")) return false;
  const std::size_t comma = uri.find(',');
  // The shortest accepted form, "data:;base64,", has its comma at 12: five characters of "data:"
  // and seven of ";base64". The bound also keeps `comma - 7` from wrapping below zero.
  if (comma == std::string_view::npos || comma < 12 || !folded_at(uri, comma - 7, ";base64")) {
    return false;
  }
  // Decoded aside, so `bytes` is untouched when decoding fails.
  std::string decoded;
  if (!base64_decode(uri.substr(comma + 1), decoded)) return false;
  bytes = std::move(decoded);
  return true;
}
