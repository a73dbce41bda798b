// Addresses resolved as RFC 3986 resolves them, and data: URIs decoded.
#include "text/url.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using namespace std::string_view_literals;

// RFC 3986's examples (5.4) against its base, fragments left off, and the bases archives give.
TEST(resolve_address, resolves_as_the_rfc_examples) {
  // The base has a query and a last segment with a parameter, so the cases show when each is kept:
  // "?y" keeps "d;p" and drops "q", while "g" drops both.
  constexpr std::string_view k_base = "http://a/b/c/d;p?q";
  struct {
    std::string_view reference;
    std::string_view resolved;
  } const cases[] = {
      {"g:h", "g:h"},
      {"g", "http://a/b/c/g"},
      {"./g", "http://a/b/c/g"},
      {"g/", "http://a/b/c/g/"},
      {"/g", "http://a/g"},
      {"//g", "http://g"},
      {"?y", "http://a/b/c/d;p?y"},
      {"g?y", "http://a/b/c/g?y"},
      {"#s", "http://a/b/c/d;p?q"},
      {"g#s", "http://a/b/c/g"},
      {"g?y#s", "http://a/b/c/g?y"},
      {";x", "http://a/b/c/;x"},
      {"", "http://a/b/c/d;p?q"},
      {".", "http://a/b/c/"},
      {"./", "http://a/b/c/"},
      {"..", "http://a/b/"},
      {"../", "http://a/b/"},
      {"../g", "http://a/b/g"},
      {"../..", "http://a/"},
      {"../../", "http://a/"},
      {"../../g", "http://a/g"},
      {"../../../g", "http://a/g"},
      {"../../../../g", "http://a/g"},
      {"/./g", "http://a/g"},
      {"/../g", "http://a/g"},
      {"g.", "http://a/b/c/g."},
      {".g", "http://a/b/c/.g"},
      {"g..", "http://a/b/c/g.."},
      {"..g", "http://a/b/c/..g"},
      {"./../g", "http://a/b/g"},
      {"./g/.", "http://a/b/c/g/"},
      {"g/./h", "http://a/b/c/g/h"},
      {"g/../h", "http://a/b/c/h"},
      {"g;x=1/./y", "http://a/b/c/g;x=1/y"},
      {"g;x=1/../y", "http://a/b/c/y"},
      {"g?y/./x", "http://a/b/c/g?y/./x"},
      {"g#s/../x", "http://a/b/c/g"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(resolve_address(k_base, c.reference), c.resolved) << c.reference;
  }
  // The base's last segment goes first, giving "/b/res/../thumb/1s.jpg", and the ".." then takes
  // "res" away.
  EXPECT_EQ(resolve_address("http://may.2chan.net/b/res/123.htm", "../thumb/1s.jpg"),
            "http://may.2chan.net/b/thumb/1s.jpg");
  // The base's own fragment must not reach the result, and a path from the root replaces the whole
  // base path.
  EXPECT_EQ(resolve_address("https://img.2chan.net/b/res/123.htm#top", "/b/thumb/1s.jpg"),
            "https://img.2chan.net/b/thumb/1s.jpg");
  // An empty host still counts as an authority, so all three slashes survive.
  EXPECT_EQ(resolve_address("file:///tmp/pages/a.htm", "thumb/1s.jpg"),
            "file:///tmp/pages/thumb/1s.jpg");
  // A base with a host but no path: the slash between them is supplied.
  EXPECT_EQ(resolve_address("http://a", "g"), "http://a/g");
  // No base to resolve against: the reference as it stands.
  EXPECT_EQ(resolve_address("", "thumb/1s.jpg"), "thumb/1s.jpg");
  // "a.htm" has no colon and so no scheme, which makes it no base, just like the empty one above.
  EXPECT_EQ(resolve_address("a.htm", "thumb/1s.jpg"), "thumb/1s.jpg");
}

// Covers the prefix and marker in either case, an absent media type, extra parameters and line
// breaks within the data. The refusals each fail at a different point: no base64 marker, no comma,
// wrong padding, characters outside the alphabet, a comma too early at 5, and another scheme in
// front.
TEST(data_uri_bytes, decodes_base64_data_of_any_type) {
  struct {
    std::string_view uri;
    bool decodes;
    // Left empty where `decodes` is false; the check then expects the output's earlier content
    // instead.
    std::string_view bytes;
  } const cases[] = {
      {"data:image/jpeg;base64,/9j/4A==", true, "\xFF\xD8\xFF\xE0"sv},
      {"DATA:image/png;BASE64,iVBORw0KGgo=", true, "\x89PNG\r\n\x1A\n"sv},
      {"data:;base64,QUJD", true, "ABC"},
      {"data:image/svg+xml;charset=utf-8;base64,PHN2Zz4=", true, "<svg>"},
      {"data:image/jpeg;base64,/9j/\r\n  4A==", true, "\xFF\xD8\xFF\xE0"sv},
      {"data:image/jpeg,%FF%D8%FF", false, ""},
      {"data:image/jpeg;base64", false, ""},
      {"data:image/jpeg;base64,/9j/4A=", false, ""},
      {"data:image/jpeg;base64,@@@@", false, ""},
      {"data:,base64", false, ""},
      {"http://example.net/data:;base64,QUJD", false, ""},
  };
  for (const auto& c : cases) {
    // Filled beforehand, so that a refused URI which cleared or partly wrote the output would
    // show.
    std::string bytes = "kept";
    // This call also fills `bytes`, so it has to run before the comparison below.
    EXPECT_EQ(data_uri_bytes(c.uri, bytes), c.decodes) << c.uri;
    EXPECT_EQ(bytes, c.decodes ? c.bytes : "kept") << c.uri;
  }
}

}  // namespace
