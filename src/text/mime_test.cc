// MIME decoding: quoted-printable by each of its rules, base64 by the standard's test vectors, and
// the index of MHTML archives as the browsers write them (an older Windows browser's .mht: CR LF,
// Shift-JIS, a base64 HTML part; Chrome's .mhtml: folded headers, quoted-printable HTML, images),
// whole, cut at every byte, and fed a byte at a time.
#include "text/mime.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace std::string_view_literals;

// The same text with LF line ends.
std::string with_lf(std::string_view crlf) {
  std::string out;
  for (std::size_t at = 0; at < crlf.size(); ++at) {
    if (crlf[at] == '\r' && at + 1 < crlf.size() && crlf[at + 1] == '\n') continue;
    out += crlf[at];
  }
  return out;
}

std::string qp(std::string_view encoded) {
  std::string out;
  quoted_printable_decode(encoded, out);
  return out;
}

TEST(quoted_printable, decodes_by_each_rule) {
  struct {
    std::string_view encoded;
    std::string_view decoded;
  } const cases[] = {
      {"", ""},
      {"plain text", "plain text"},
      // RFC 2045's own examples: an encoded form feed and the soft line breaks of rule 5.
      {"=0C", "\f"},
      {"Now's the time =\r\nfor all folk to come=\r\n to the aid of their country.",
       "Now's the time for all folk to come to the aid of their country."},
      {"=3D", "="},
      {"=3d", "="},  // lower-case hex, as a robust decoder takes it
      {"=82=A0=82=a2", "\x82\xa0\x82\xa2"},
      {"\x82\xa0 raw", "\x82\xa0 raw"},  // 8-bit bytes left unencoded stay as they are
      // A soft line break: after = come optional blanks, then CR LF or LF, or the text's end.
      {"ab=\r\ncd", "abcd"},
      {"ab=\ncd", "abcd"},
      {"ab= \t\r\ncd", "abcd"},
      {"ab=", "ab"},
      {"ab=  ", "ab"},
      {"17180000=\r\n00001.jpg", "1718000000001.jpg"},
      {"<BLOCK=\r\nQUOTE>", "<BLOCKQUOTE>"},
      {"<a href=3D\"1718=\n000000001.jpg\">", "<a href=\"1718000000001.jpg\">"},
      {"a=3D\r\nb", "a=\r\nb"},  // an encoded = at a line's end is no soft line break
      // Trailing blanks on a line are dropped; blanks before a soft break or encoded ones stay.
      {"abc \t\r\ndef", "abc\r\ndef"},
      {"abc  \ndef", "abc\ndef"},
      {"abc  ", "abc"},
      {"abc =\r\ndef", "abc def"},
      {"abc =\r\n\r\ndef", "abc \r\ndef"},  // the blank goes before a soft break, not a hard one
      {"in =", "in "},  // a soft line break at the text's end keeps the blank before it too
      {"in = \t", "in "},
      {"abc=20\r\n", "abc \r\n"},
      {"abc=09 \r\n", "abc\t\r\n"},
      {"line\r\n\r\nnext", "line\r\n\r\nnext"},
      {"a\rb", "a\rb"},  // a lone CR is no line end
      // A = that begins nothing valid is kept as it stands.
      {"=G1", "=G1"},
      {"=4", "=4"},
      {"=4g", "=4g"},
      {"a = b", "a = b"},
      {"==41", "=A"},
      {"=\rx", "=\rx"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(qp(c.encoded), c.decoded) << c.encoded;
  }
  std::string out = "kept";
  quoted_printable_decode("=41", out);
  EXPECT_EQ(out, "keptA");
}

TEST(base64, decodes_the_standard_vectors_and_ignores_line_ends) {
  struct {
    std::string_view encoded;
    std::string_view decoded;
  } const cases[] = {
      {"", ""},
      {"Zg==", "f"},
      {"Zm8=", "fo"},
      {"Zm9v", "foo"},
      {"Zm9vYg==", "foob"},
      {"Zm9vYmE=", "fooba"},
      {"Zm9vYmFy", "foobar"},
      {"Zm9v\r\nYmFy\r\n", "foobar"},
      {" Z m\t9v\nYg = = ", "foob"},
      {"+/+/", "\xfb\xff\xbf"},
      {"AAAA", std::string_view("\0\0\0", 3)},
  };
  for (const auto& c : cases) {
    std::string out = "x";
    std::string expected = out;
    expected += c.decoded;
    EXPECT_TRUE(base64_decode(c.encoded, out)) << c.encoded;
    EXPECT_EQ(out, expected) << c.encoded;
  }
}

TEST(base64, refuses_bytes_outside_the_alphabet_and_broken_groups) {
  const std::string_view cases[] = {
      "Zm9vY",     // a group of one
      "Zm9vYg",    // unpadded
      "Zm9vYmE",   // unpadded
      "Zg=",       // padding short
      "Zg===",     // padding long
      "Z===",      // one character and padding
      "====",      // padding alone
      "=Zg=",      // padding first
      "Zg==Zg==",  // data after padding
      "Zm9v!",     // outside the alphabet
      "Zm9v-_8=",  // the URL-safe alphabet
      "Zm9v\x80",  // an 8-bit byte
  };
  for (const std::string_view encoded : cases) {
    std::string out = "as it was";
    EXPECT_FALSE(base64_decode(encoded, out)) << encoded;
    EXPECT_EQ(out, "as it was") << encoded;
  }
}

// The page of the fixtures, in Shift-JIS: a title, the image link and the first comment.
constexpr std::string_view k_page =
    "<html><head><title>\x83X\x83\x8c</title></head><body>\x89\xe6\x91\x9c\x83t\x83@\x83"
    "C\x83\x8b\x96\xbc\x81"
    "F<a href=\"src/1718000000001.jpg\">1718000000001.jpg</a><blockquote>\x96{\x95\xb6\x82\xc5\x82"
    "\xb7<br>\x93\xf1\x8ds\x96\xda</blockquote></body></html>\r\n";

// As the older Windows browser saves it: the page in base64 under a Shift-JIS charset, then its
// image.
constexpr std::string_view k_mht =
    "From: <Saved by Windows Internet Explorer 8>\r\n"
    "Subject: =?shift_jis?B?g1iDjA==?=\r\n"
    "Date: Mon, 10 Jun 2024 12:00:00 +0900\r\n"
    "MIME-Version: 1.0\r\n"
    "Content-Type: multipart/related;\r\n"
    "\ttype=\"text/html\";\r\n"
    "\tboundary=\"----=_NextPart_000_0000_01DABCDE.12345670\"\r\n"
    "X-MimeOLE: Produced By Microsoft MimeOLE V6.1.7601.17609\r\n"
    "\r\n"
    "This is a multi-part message in MIME format.\r\n"
    "\r\n"
    "------=_NextPart_000_0000_01DABCDE.12345670\r\n"
    "Content-Type: text/html;\r\n"
    "\tcharset=\"shift_jis\"\r\n"
    "Content-Transfer-Encoding: base64\r\n"
    "Content-Location: http://example.net/b/res/123.htm\r\n"
    "\r\n"
    "PGh0bWw+PGhlYWQ+PHRpdGxlPoNYg4w8L3RpdGxlPjwvaGVhZD48Ym9keT6J5pGcg3SDQINDg4uW\r\n"
    "vIFGPGEgaHJlZj0ic3JjLzE3MTgwMDAwMDAwMDEuanBnIj4xNzE4MDAwMDAwMDAxLmpwZzwvYT48\r\n"
    "YmxvY2txdW90ZT6We5W2gsWCtzxicj6T8Y1zlto8L2Jsb2NrcXVvdGU+PC9ib2R5PjwvaHRtbD4N\r\n"
    "Cg==\r\n"
    "\r\n"
    "------=_NextPart_000_0000_01DABCDE.12345670\r\n"
    "Content-Type: image/jpeg\r\n"
    "Content-Transfer-Encoding: base64\r\n"
    "Content-Location: http://example.net/b/thumb/1718000000001s.jpg\r\n"
    "\r\n"
    "/9j/4AAQ\r\n"
    "\r\n"
    "------=_NextPart_000_0000_01DABCDE.12345670--\r\n";

// As Chrome saves it: folded headers, the page in quoted-printable with soft line breaks inside
// the image name and inside BLOCKQUOTE, a = that begins a line, then the image.
constexpr std::string_view k_mhtml =
    "From: <Saved by Blink>\r\n"
    "Snapshot-Content-Location: https://example.net/b/res/123.htm\r\n"
    "Subject: =?utf-8?Q?=E3=82=B9=E3=83=AC?=\r\n"
    "Date: Mon, 10 Jun 2024 12:00:00 +0900\r\n"
    "MIME-Version: 1.0\r\n"
    "Content-Type: multipart/related;\r\n"
    "\ttype=\"text/html\";\r\n"
    "\tboundary=\"----MultipartBoundary--AbCdEf0123456789----\"\r\n"
    "\r\n"
    "\r\n"
    "------MultipartBoundary--AbCdEf0123456789----\r\n"
    "Content-Type: text/html\r\n"
    "Content-ID: <frame-0123@mhtml.blink>\r\n"
    "Content-Transfer-Encoding: quoted-printable\r\n"
    "Content-Location: https://example.net/b/res/123.htm\r\n"
    "\r\n"
    "<html><head><meta http-equiv=3D\"Content-Type\" content=3D\"text/html; charset=\r\n"
    "=3DShift_JIS\"></head><body><a href=3D\"https://example.net/b/src/17180000=\r\n"
    "00001.jpg\"><img src=3D\"https://example.net/b/thumb/1718000000001s.jpg\"></a><BLOCK=\r\n"
    "QUOTE>=96{=95=B6 <br></BLOCKQUOTE></body></html>\r\n"
    "------MultipartBoundary--AbCdEf0123456789----\r\n"
    "Content-Type: image/jpeg\r\n"
    "Content-Transfer-Encoding: base64\r\n"
    "Content-Location: https://example.net/b/thumb/\r\n"
    " 1718000000001s.jpg\r\n"
    "\r\n"
    "/9j/4AAQSkZJRg==\r\n"
    "------MultipartBoundary--AbCdEf0123456789------\r\n";

constexpr std::string_view k_mhtml_page =
    "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\"></head>"
    "<body><a href=\"https://example.net/b/src/1718000000001.jpg\"><img "
    "src=\"https://example.net/b/thumb/1718000000001s.jpg\"></a><BLOCKQUOTE>\x96{\x95\xb6 "
    "<br></BLOCKQUOTE></body></html>";

constexpr std::string_view k_single =
    "MIME-Version: 1.0\r\n"
    "Content-Type: text/html; charset=utf-8\r\n"
    "Content-Transfer-Encoding: quoted-printable\r\n"
    "\r\n"
    "<blockquote>=E6=9C=AC=E6=96=87</blockquote>\r\n";

// The multipart message's headers before the fixtures' own parts; boundary "b".
constexpr std::string_view k_related =
    "MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=b\r\n\r\n";

// An index fed `archive` in one piece, told the file ends there when `whole`.
mime_index index_of(std::string_view archive, bool whole) {
  mime_index index;
  mime_feed(index, archive);
  if (whole) mime_finish(index);
  return index;
}

mhtml_status html_part(std::string_view archive, bool whole, mhtml_part& part) {
  mime_index index = index_of(archive, whole);
  const mhtml_status status = mime_html_part(index);
  part = std::move(index.html);
  return status;
}

// The part at `location` of the whole `archive`, asked for before any byte is fed.
mhtml_status part_at(std::string_view archive, std::string_view location, mhtml_part& part) {
  mime_index index;
  EXPECT_EQ(mime_part_at(index, location, {}), mhtml_status::need_more);
  mime_feed(index, archive);
  mime_finish(index);
  const mhtml_status status = mime_part_at(index, location, {});
  part = std::move(index.located);
  return status;
}

struct mhtml_case {
  const char* what;
  std::string archive;
  bool whole;
  mhtml_status status;
  std::string_view bytes;  // when found
  std::string_view charset;
};

std::string related(std::string_view parts) {
  std::string archive(k_related);
  archive += parts;
  return archive;
}

// A message whose HTML part is `levels` multipart/alternative parts deep, each inside the one
// before.
std::string nested(int levels) {
  std::string parts;
  std::string outer = "b";
  for (int level = 1; level <= levels; ++level) {
    const std::string boundary = "n" + std::to_string(level);
    parts.append("--").append(outer);
    parts.append("\r\nContent-Type: multipart/alternative; boundary=").append(boundary);
    parts.append("\r\n\r\n");
    outer = boundary;
  }
  parts.append("--").append(outer).append("\r\nContent-Type: text/html\r\n\r\ndeep\r\n");
  for (int level = levels; level >= 1; --level) {
    parts.append("--n").append(std::to_string(level)).append("--\r\n");
  }
  return related(parts.append("--b--\r\n"));
}

// A multipart/alternative of a text/plain part and a text/html one inside multipart/related, as
// mail saved as .mht is, before an image.
constexpr std::string_view k_alternative =
    "--b\r\nContent-Type: multipart/alternative;\r\n\tboundary=\"=_alt\"\r\n\r\n"
    "preamble\r\n"
    "--=_alt\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nplain\r\n"
    "--=_alt\r\nContent-Type: text/html; charset=utf-8\r\n"
    "Content-Transfer-Encoding: quoted-printable\r\n\r\n<p>=E6=9C=AC</p>\r\n"
    "--=_alt--\r\nepilogue\r\n"
    "--b\r\nContent-Type: image/jpeg\r\n\r\nx\r\n--b--\r\n";

TEST(mhtml, finds_and_decodes_the_html_part) {
  const std::string cut_in_page = std::string(k_mht.substr(0, k_mht.find("YmxvY2tx")));
  const mhtml_case cases[] = {
      {"mht", std::string(k_mht), true, mhtml_status::found, k_page, "shift_jis"},
      {"mht, LF", with_lf(k_mht), true, mhtml_status::found, k_page, "shift_jis"},
      {"mhtml", std::string(k_mhtml), true, mhtml_status::found, k_mhtml_page, ""},
      {"mhtml, LF", with_lf(k_mhtml), true, mhtml_status::found, k_mhtml_page, ""},
      {"a single text/html part", std::string(k_single), true, mhtml_status::found,
       "<blockquote>\xe6\x9c\xac\xe6\x96\x87</blockquote>\r\n", "utf-8"},
      {"a single part, LF", with_lf(k_single), true, mhtml_status::found,
       "<blockquote>\xe6\x9c\xac\xe6\x96\x87</blockquote>\n", "utf-8"},
      {"a single part, not yet whole", std::string(k_single), false, mhtml_status::need_more, "",
       ""},
      // Truncated: the page's base64 ends at a whole line; what there is is the page so far.
      {"cut inside the page", cut_in_page, true, mhtml_status::found,
       k_page.substr(0, (cut_in_page.size() - cut_in_page.find("PGh0")) / 78 * 57), "shift_jis"},
      {"cut inside a base64 group",
       related("--b\r\nContent-Type: text/html\r\n"
               "Content-Transfer-Encoding: base64\r\n\r\nZm9vYm"),
       true, mhtml_status::found, "foob", ""},
      {"a boundary that never closes", related("--b\r\nContent-Type: text/html\r\n\r\npage\r\n"),
       true, mhtml_status::found, "page\r\n", ""},
      {"cut in the headers", std::string(k_mht.substr(0, 100)), false, mhtml_status::need_more, "",
       ""},
      {"only headers", std::string(k_mht.substr(0, k_mht.find("\r\n\r\n") + 2)), true,
       mhtml_status::none, "", ""},
      {"no html part",
       related("--b\r\nContent-Type: image/jpeg\r\n\r\nx\r\n--b\r\nContent-Type: text/css\r\n"
               "\r\ny\r\n--b--\r\n"),
       true, mhtml_status::none, "", ""},
      {"no html part, the close seen in a prefix",
       related("--b\r\nContent-Type: image/jpeg\r\n\r\nx\r\n--b--\r\n<html>"), false,
       mhtml_status::none, "", ""},
      {"no delimiter at all", related("<html>page</html>\r\n"), true, mhtml_status::none, "", ""},
      {"the first of two html parts",
       related("--b\r\nContent-Type: text/html\r\n\r\none\r\n--b\r\nContent-Type: text/html\r\n"
               "\r\ntwo\r\n--b--\r\n"),
       true, mhtml_status::found, "one", ""},
      {"header names and types in any case",
       "mime-version: 1.0\r\ncontent-TYPE: Multipart/Related; BOUNDARY=\"b\"\r\n\r\n--b\r\n"
       "CONTENT-TYPE: TEXT/HTML; Charset=Shift_JIS\r\ncontent-transfer-encoding: Base64\r\n\r\n"
       "cGFnZQ==\r\n--b--\r\n",
       true, mhtml_status::found, "page", "Shift_JIS"},
      {"blanks after a delimiter, a longer boundary inside the part",
       related("--b \t\r\nContent-Type: text/html\r\n\r\n--bb\r\n--b-\r\nx\r\n--b--\t\r\n"), true,
       mhtml_status::found, "--bb\r\n--b-\r\nx", ""},
      {"a part without a blank line after its headers",
       related("--b\r\nContent-Type: text/html\r\n--b--\r\n"), true, mhtml_status::found, "", ""},
      {"7bit, 8bit and binary parts as they stand",
       related("--b\r\nContent-Type: text/html\r\nContent-Transfer-Encoding: 8bit\r\n\r\n"
               "a=3D\x82\xa0\r\n--b--\r\n"),
       true, mhtml_status::found, "a=3D\x82\xa0", ""},
      {"a base64 html part that cannot be decoded: a group of one is left",
       related("--b\r\nContent-Type: text/html\r\nContent-Transfer-Encoding: base64\r\n\r\n"
               "not base64!\r\n--b--\r\n"),
       true, mhtml_status::none, "", ""},
      {"base64 with bytes outside the alphabet, ignored",
       related("--b\r\nContent-Type: text/html\r\nContent-Transfer-Encoding: base64\r\n\r\n"
               "Zm9v!YmFy\x80\r\n--b--\r\n"),
       true, mhtml_status::found, "foobar", ""},
      {"cut one character into a base64 group",
       related("--b\r\nContent-Type: text/html\r\n"
               "Content-Transfer-Encoding: base64\r\n\r\nZm9vY"),
       true, mhtml_status::found, "foo", ""},
      {"quoted-printable ending in a blank and a soft line break",
       related("--b\r\nContent-Type: text/html\r\nContent-Transfer-Encoding: quoted-printable"
               "\r\n\r\nin =\r\n--b--\r\n"),
       true, mhtml_status::found, "in ", ""},
      {"a multipart/alternative inside", related(k_alternative), true, mhtml_status::found,
       "<p>\xe6\x9c\xac</p>", "utf-8"},
      {"a multipart/alternative inside, LF", with_lf(related(k_alternative)), true,
       mhtml_status::found, "<p>\xe6\x9c\xac</p>", "utf-8"},
      {"the first html part depth-first",
       related("--b\r\nContent-Type: image/png\r\n\r\nx\r\n"
               "--b\r\nContent-Type: multipart/mixed; boundary=m\r\n\r\n"
               "--m\r\nContent-Type: text/html\r\n\r\ninner\r\n--m--\r\n"
               "--b\r\nContent-Type: text/html\r\n\r\nouter\r\n--b--\r\n"),
       true, mhtml_status::found, "inner", ""},
      {"an outer delimiter ends the multipart inside",
       related("--b\r\nContent-Type: multipart/alternative; boundary=a\r\n\r\n"
               "--a\r\nContent-Type: text/plain\r\n\r\nx\r\n"
               "--b\r\nContent-Type: text/html\r\n\r\npage\r\n--a--\r\n--b--\r\n"),
       true, mhtml_status::found, "page\r\n--a--", ""},
      {"a multipart inside with no html part",
       related("--b\r\nContent-Type: multipart/alternative; boundary=a\r\n\r\n"
               "--a\r\nContent-Type: text/plain\r\n\r\nx\r\n--a--\r\n--b--\r\n"),
       true, mhtml_status::none, "", ""},
      {"a multipart inside without a boundary is one part",
       related("--b\r\nContent-Type: multipart/alternative\r\n\r\n"
               "--a\r\nContent-Type: text/html\r\n\r\nx\r\n--a--\r\n--b--\r\n"),
       true, mhtml_status::none, "", ""},
      {"seven multiparts deep", nested(7), true, mhtml_status::found, "deep", ""},
      {"eight multiparts deep, past the limit", nested(8), true, mhtml_status::none, "", ""},
      {"a boundary inside a line is no delimiter",
       related("--b\r\nContent-Type: text/html\r\n\r\nx--b\r\ny --b--\r\n--b--\r\n"), true,
       mhtml_status::found, "x--b\r\ny --b--", ""},
      {"a Content-Type cut by the file's end is text/plain",
       related("--b\r\nContent-Type: text/html; ch"), true, mhtml_status::none, "", ""},
      {"a Content-Type with a quoted string left open is text/plain",
       related("--b\r\nContent-Type: text/html; charset=\"shift_jis\r\n\r\nx\r\n--b--\r\n"), true,
       mhtml_status::none, "", ""},
      {"a broken Content-Type, then an html part",
       related("--b\r\nContent-Type: text/html; ch\r\n\r\nx\r\n"
               "--b\r\nContent-Type: text/html; charset=utf-8;\r\n\r\npage\r\n--b--\r\n"),
       true, mhtml_status::found, "page", "utf-8"},
      {"an unknown transfer encoding",
       related("--b\r\nContent-Type: text/html\r\nContent-Transfer-Encoding: x-uuencode\r\n\r\n"
               "x\r\n--b--\r\n"),
       true, mhtml_status::none, "", ""},
      {"multipart/related without a boundary",
       "Content-Type: multipart/related\r\n\r\n--b\r\nContent-Type: text/html\r\n\r\nx\r\n--b--",
       true, mhtml_status::none, "", ""},
      {"another multipart type",
       "Content-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\nContent-Type: text/html\r\n\r\n"
       "x\r\n--b--\r\n",
       true, mhtml_status::none, "", ""},
      {"a single part that is no html", "Content-Type: text/plain\r\n\r\n<html>", true,
       mhtml_status::none, "", ""},
      {"no Content-Type", "MIME-Version: 1.0\r\n\r\n<html>", true, mhtml_status::none, "", ""},
      {"a plain page", "<!DOCTYPE html>\r\n<html><body>x</body></html>\r\n", true,
       mhtml_status::none, "", ""},
      {"a plain page, told from its first line", "<!DOCTYPE html>\r\n<ht", false,
       mhtml_status::none, "", ""},
      {"a first line not yet ended waits for its end", "<!DOCTYPE ht", false,
       mhtml_status::need_more, "", ""},
      {"a plain page starting with a URL", "http://example.net/\r\n<html lang=ja>\n", false,
       mhtml_status::none, "", ""},
      {"a folded line first", " Content-Type: text/html\r\n\r\nx", true, mhtml_status::none, "",
       ""},
      {"an empty file", "", true, mhtml_status::none, "", ""},
      {"nothing read yet", "", false, mhtml_status::need_more, "", ""},
  };
  for (const mhtml_case& c : cases) {
    mhtml_part part;
    EXPECT_EQ(html_part(c.archive, c.whole, part), c.status) << c.what;
    if (c.status != mhtml_status::found) continue;
    EXPECT_EQ(part.bytes, c.bytes) << c.what;
    EXPECT_EQ(part.charset, c.charset) << c.what;
    EXPECT_EQ(part.content_type, "text/html") << c.what;
  }
}

// Cut at every byte, an archive gives need_more until its answer is final, and from then on the
// whole file's answer; for the browsers' archives, exactly from the end of the line that closes
// the HTML part. Each prefix is fed to an index of its own in one piece, and the same bytes to one
// index a byte at a time, which answers at every size as the fresh one does.
TEST(mhtml, a_prefix_answers_as_the_whole_file_once_it_answers) {
  struct {
    std::string archive;
    std::string_view settled_by;  // the text whose end first makes the answer final
  } const cases[] = {
      {std::string(k_mht), "Cg==\r\n\r\n------=_NextPart_000_0000_01DABCDE.12345670\r\n"},
      {with_lf(k_mht), "Cg==\n\n------=_NextPart_000_0000_01DABCDE.12345670\n"},
      {std::string(k_mhtml), "</html>\r\n------MultipartBoundary--AbCdEf0123456789----\r\n"},
      {with_lf(k_mhtml), "</html>\n------MultipartBoundary--AbCdEf0123456789----\n"},
      {related("--b\r\nContent-Type: image/png\r\n\r\nx\r\n--b--\r\n"), "--b--\r\n"},
      {related(k_alternative), "</p>\r\n--=_alt--\r\n"},
      {with_lf(related(k_alternative)), "</p>\n--=_alt--\n"},
      {nested(8), "--b--\r\n"},
      {related("--b\r\nContent-Type: text/html; ch\r\n\r\nx\r\n--b--\r\n"), "--b--\r\n"},
      {"<html><head>\r\n", "\r\n"},
  };
  for (const auto& c : cases) {
    mhtml_part whole_part;
    const mhtml_status whole = html_part(c.archive, true, whole_part);
    const std::size_t final = c.archive.find(c.settled_by) + c.settled_by.size();
    mime_index growing;
    for (std::size_t size = 0; size <= c.archive.size(); ++size) {
      if (size > 0) mime_feed(growing, std::string_view(c.archive).substr(size - 1, 1));
      const mhtml_status grown = mime_html_part(growing);
      mhtml_part part;
      const mhtml_status status =
          html_part(std::string_view(c.archive).substr(0, size), false, part);
      if (size < final) {
        EXPECT_EQ(status, mhtml_status::need_more) << size << " of " << c.archive;
        EXPECT_EQ(grown, mhtml_status::need_more) << size << " of " << c.archive;
        continue;
      }
      EXPECT_EQ(status, whole) << size << " of " << c.archive;
      EXPECT_EQ(part.bytes, whole_part.bytes) << size << " of " << c.archive;
      EXPECT_EQ(part.charset, whole_part.charset) << size << " of " << c.archive;
      EXPECT_EQ(grown, whole) << size << " of " << c.archive;
      EXPECT_EQ(growing.html.bytes, whole_part.bytes) << size << " of " << c.archive;
    }
  }
}

// An image of megabytes before the page: every prefix that ends inside it needs more, the index
// keeps none of it, and the page comes as soon as its own closing line is read, with nothing after
// it. Asked for, the image is kept as it comes; asked for once it went by, it is read again.
TEST(mhtml, a_large_image_before_the_page_is_passed_over) {
  std::string archive(k_related);
  archive +=
      "--b\r\nContent-Type: image/jpeg\r\nContent-Transfer-Encoding: base64\r\n"
      "Content-Location: http://example.net/big.jpg\r\n\r\n";
  const std::size_t image_start = archive.size();
  std::string line(76, 'A');
  line += "\r\n";
  constexpr std::size_t k_lines = 50000;
  for (std::size_t i = 0; i < k_lines; ++i) archive += line;
  const std::size_t image_end = archive.size();
  archive += "--b\r\nContent-Type: text/html\r\n\r\n<blockquote>x</blockquote>\r\n--b\r\n";
  const std::size_t page_end = archive.size();
  archive += "Content-Type: image/png\r\n\r\n";
  const std::string_view bytes = archive;

  mime_index index;
  std::size_t fed = 0;
  for (const std::size_t size :
       {image_start, image_start + 1, image_start + 77, (image_start + image_end) / 2,
        image_end - 1, image_end, image_end + 3, page_end - 1}) {
    mime_feed(index, bytes.substr(fed, size - fed));
    fed = size;
    EXPECT_EQ(mime_html_part(index), mhtml_status::need_more) << size;
    EXPECT_LT(index.collecting.size() + index.line.size(), 100U) << size;
  }
  mime_feed(index, bytes.substr(fed, page_end - fed));
  ASSERT_EQ(mime_html_part(index), mhtml_status::found);
  EXPECT_EQ(index.html.bytes, "<blockquote>x</blockquote>");

  const std::string image(k_lines * 57, '\0');
  mime_index asked;
  EXPECT_EQ(mime_part_at(asked, "http://example.net/big.jpg", {}), mhtml_status::need_more);
  mime_feed(asked, bytes.substr(0, image_end - 1));
  EXPECT_EQ(mime_part_at(asked, "http://example.net/big.jpg", {}), mhtml_status::need_more);
  mime_feed(asked, bytes.substr(image_end - 1, 6));
  ASSERT_EQ(mime_part_at(asked, "http://example.net/big.jpg", {}), mhtml_status::found);
  EXPECT_EQ(asked.located.bytes, image);
  EXPECT_EQ(asked.located.content_type, "image/jpeg");

  std::vector<std::uint64_t> read_again;
  const mime_reread reread = [&](std::uint64_t offset, std::uint64_t count, std::string& out) {
    read_again.insert(read_again.end(), {offset, count});
    out.assign(bytes.substr(offset, count));
    return true;
  };
  ASSERT_EQ(mime_part_at(index, "http://example.net/big.jpg", reread), mhtml_status::found);
  EXPECT_EQ(read_again, (std::vector<std::uint64_t>{image_start, image_end - 2 - image_start}));
  EXPECT_EQ(index.located.bytes, image);
}

// The HTML part's start, decoded as its lines come: always the start of the whole part decoded,
// a line given once a byte after its line end is in, all of the part once it is whole; nothing
// for a part in base64, which may yet fail.
TEST(mhtml, the_html_part_starts_as_its_lines_come) {
  std::string long_page = "<html>=\r\n<body>";
  for (int i = 0; i < 200; ++i) long_page += "<p>=82=A0 line " + std::to_string(i) + " =3D  \r\n";
  const std::string long_qp = related(
      "--b\r\nContent-Type: text/html\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n" +
      long_page + "tail\r\n--b--\r\n");
  struct {
    const char* what;
    std::string archive;
    bool starts;  // gives a start before the part is whole
  } const cases[] = {
      {"mhtml", std::string(k_mhtml), true},
      {"mhtml, LF", with_lf(k_mhtml), true},
      {"a long quoted-printable part", long_qp, true},
      {"a single part of two lines", std::string(k_single) + "<p>x</p>\r\n", true},
      {"8bit", related("--b\r\nContent-Type: text/html\r\n\r\na\r\nb \r\n\r\n--b--\r\n"), true},
      {"base64", std::string(k_mht), false},
  };
  for (const auto& c : cases) {
    mhtml_part whole;
    ASSERT_EQ(html_part(c.archive, true, whole), mhtml_status::found) << c.what;
    mime_index index;
    bool started = false;
    for (std::size_t size = 1; size <= c.archive.size(); ++size) {
      mime_feed(index, std::string_view(c.archive).substr(size - 1, 1));
      if (size == c.archive.size()) mime_finish(index);
      // Asked for a little or for all, at every size.
      const std::size_t length = size % 3 == 0 ? 16 : SIZE_MAX;
      const std::string start(mime_html_start(index, length));
      ASSERT_EQ(whole.bytes.substr(0, start.size()), start) << c.what << " at " << size;
      started = started || (!start.empty() && mime_html_part(index) == mhtml_status::need_more);
    }
    EXPECT_EQ(started, c.starts) << c.what;
    EXPECT_EQ(mime_html_start(index, SIZE_MAX), c.starts ? whole.bytes : "") << c.what;
    ASSERT_EQ(mime_html_part(index), mhtml_status::found) << c.what;
    EXPECT_EQ(index.html.bytes, whole.bytes) << c.what;
  }
  // Asked for a little, then for all there is: every line with a byte after its line end.
  mime_index asked;
  mime_feed(asked, related("--b\r\nContent-Type: text/html\r\nContent-Transfer-Encoding: "
                           "quoted-printable\r\n\r\na=3Db\r\nc=3Dd\r\ne=3Df\r\ng=3Dh\r\n"));
  EXPECT_EQ(mime_html_start(asked, 1), "a=b\r\n");
  EXPECT_EQ(mime_html_start(asked, SIZE_MAX), "a=b\r\nc=d\r\ne=f\r\n");
  EXPECT_EQ(mime_html_start(asked, SIZE_MAX), "a=b\r\nc=d\r\ne=f\r\n");
  // A line is given once a byte after its line end is in: the last line end may be the
  // delimiter's.
  mime_index index;
  mime_feed(index, related("--b\r\nContent-Type: text/html\r\n\r\nfirst\r\nsecond\r\n"));
  EXPECT_EQ(mime_html_start(index, SIZE_MAX), "first\r\n");
  mime_feed(index, "-");
  EXPECT_EQ(mime_html_start(index, SIZE_MAX), "first\r\n");
  mime_feed(index, "x");
  EXPECT_EQ(mime_html_start(index, SIZE_MAX), "first\r\nsecond\r\n");
}

// The index's spans: where each part's header block and body lie, and the boundary.
TEST(mhtml, notes_where_each_part_lies) {
  for (const std::string& archive : {std::string(k_mhtml), with_lf(k_mhtml)}) {
    const mime_index index = index_of(archive, true);
    EXPECT_EQ(index.boundary, "----MultipartBoundary--AbCdEf0123456789----");
    ASSERT_EQ(index.parts.size(), 2U);
    const std::string_view text = archive;
    const std::size_t html_start = text.find("Content-Type: text/html");
    const std::size_t html_body = text.find("<html>");
    const std::size_t html_end = text.find("</html>") + 7;
    const std::size_t image_start = text.find("Content-Type: image/jpeg");
    const std::size_t image_body = text.find("/9j/");
    const std::size_t image_end = text.find("==", image_body) + 2;
    const mime_part_span& html = index.parts[0];
    EXPECT_EQ(html.start, html_start);
    EXPECT_EQ(html.body, html_body);
    EXPECT_EQ(html.end, html_end);
    EXPECT_TRUE(html.complete);
    EXPECT_FALSE(html.to_end);
    EXPECT_TRUE(html.kept);
    EXPECT_EQ(html.headers.type, "text/html");
    EXPECT_EQ(html.headers.content_id, "frame-0123@mhtml.blink");
    const mime_part_span& image = index.parts[1];
    EXPECT_EQ(image.start, image_start);
    EXPECT_EQ(image.body, image_body);
    EXPECT_EQ(image.end, image_end);
    EXPECT_FALSE(image.kept);
    EXPECT_EQ(image.headers.location, "https://example.net/b/thumb/1718000000001s.jpg");
    EXPECT_EQ(index.stage, mime_stage::ended);
  }
  const mime_index single = index_of(k_single, true);
  ASSERT_EQ(single.parts.size(), 1U);
  EXPECT_EQ(single.parts[0].body, k_single.find("<blockquote>"));
  EXPECT_EQ(single.parts[0].end, k_single.size());
  EXPECT_TRUE(single.parts[0].to_end);
}

// A part asked for after it went by is read again from its span; one that cannot be read again is
// none, and so is one asked for without a way to read it.
TEST(mhtml, a_part_asked_for_late_is_read_again) {
  const std::string_view location = "https://example.net/b/thumb/1718000000001s.jpg";
  struct {
    const char* what;
    bool reads;
    bool can_reread;
    mhtml_status status;
  } const cases[] = {
      {"read again", true, true, mhtml_status::found},
      {"the read fails", false, true, mhtml_status::none},
      {"no way to read", false, false, mhtml_status::none},
  };
  for (const auto& c : cases) {
    mime_index index = index_of(k_mhtml, true);
    ASSERT_EQ(mime_html_part(index), mhtml_status::found) << c.what;
    const mime_reread reread = [&](std::uint64_t offset, std::uint64_t count, std::string& out) {
      out.assign(k_mhtml.substr(offset, count));
      return c.reads;
    };
    EXPECT_EQ(mime_part_at(index, location, c.can_reread ? reread : mime_reread()), c.status)
        << c.what;
    if (c.status == mhtml_status::found) {
      EXPECT_EQ(index.located.bytes, "\xff\xd8\xff\xe0\x00\x10JFIF"sv) << c.what;
      EXPECT_EQ(index.located.location, location) << c.what;
    }
  }
  // The HTML part's own address gives the HTML part, decoded once.
  mime_index index = index_of(k_mhtml, false);
  ASSERT_EQ(mime_part_at(index, "cid:frame-0123@mhtml.blink", {}), mhtml_status::found);
  EXPECT_EQ(index.located.bytes, k_mhtml_page);
  EXPECT_EQ(mime_html_part(index), mhtml_status::found);
  EXPECT_EQ(index.html.bytes, k_mhtml_page);
}

TEST(mhtml, finds_a_part_by_its_location) {
  struct {
    std::string archive;
    std::string_view location;
    mhtml_status status;
    std::string_view bytes;
    std::string_view type;
  } const cases[] = {
      {std::string(k_mht), "http://example.net/b/thumb/1718000000001s.jpg", mhtml_status::found,
       "\xff\xd8\xff\xe0\x00\x10"sv, "image/jpeg"},
      {std::string(k_mht), "http://example.net/b/res/123.htm", mhtml_status::found, k_page,
       "text/html"},
      // A location folded across lines, its blanks dropped.
      {std::string(k_mhtml), "https://example.net/b/thumb/1718000000001s.jpg", mhtml_status::found,
       "\xff\xd8\xff\xe0\x00\x10JFIF"sv, "image/jpeg"},
      {with_lf(k_mhtml), "https://example.net/b/thumb/1718000000001s.jpg", mhtml_status::found,
       "\xff\xd8\xff\xe0\x00\x10JFIF"sv, "image/jpeg"},
      {std::string(k_mhtml), "cid:frame-0123@mhtml.blink", mhtml_status::found, k_mhtml_page,
       "text/html"},
      {std::string(k_mhtml), "https://example.net/b/thumb/1718000000001S.jpg", mhtml_status::none,
       "", ""},
      {std::string(k_mhtml), "https://example.net/b/thumb/", mhtml_status::none, "", ""},
      {std::string(k_mhtml), "", mhtml_status::none, "", ""},
      {std::string(k_mhtml), "cid:", mhtml_status::none, "", ""},
      {std::string(k_mht.substr(0, k_mht.size() - 20)),
       "http://example.net/b/thumb/1718000000001s.jpg", mhtml_status::found,
       "\xff\xd8\xff\xe0\x00\x10"sv, "image/jpeg"},
      {related("--b\r\nContent-Location: x\r\n\r\nplain\r\n--b--"), "x", mhtml_status::found,
       "plain", "text/plain"},
      {related("--b\r\nContent-Location: x\r\nContent-Type: text/html; ch"), "x",
       mhtml_status::found, "", "text/plain"},
      {related(k_alternative), "cid:none", mhtml_status::none, "", ""},
      {related("--b\r\nContent-Type: multipart/alternative; boundary=a\r\n\r\n--a\r\n"
               "Content-Type: image/gif\r\nContent-Location: in.gif\r\n\r\nGIF\r\n--a--\r\n--b--"),
       "in.gif", mhtml_status::found, "GIF", "image/gif"},
      {"Content-Type: image/gif\r\nContent-Location: a.gif\r\nContent-Transfer-Encoding: "
       "base64\r\n\r\nR0lG\r\n",
       "a.gif", mhtml_status::found, "GIF", "image/gif"},
      {"<html>\r\n", "x", mhtml_status::none, "", ""},
  };
  for (const auto& c : cases) {
    mhtml_part part;
    EXPECT_EQ(part_at(c.archive, c.location, part), c.status) << c.location;
    if (c.status != mhtml_status::found) continue;
    EXPECT_EQ(part.bytes, c.bytes) << c.location;
    EXPECT_EQ(part.content_type, c.type) << c.location;
  }
}

// A part's Content-Location comes with it, unfolded, so that the page's relative addresses can be
// resolved against its HTML part's.
TEST(mhtml, a_part_keeps_its_location) {
  mhtml_part part;
  ASSERT_EQ(html_part(k_mht, true, part), mhtml_status::found);
  EXPECT_EQ(part.location, "http://example.net/b/res/123.htm");
  ASSERT_EQ(html_part(k_mhtml, true, part), mhtml_status::found);
  EXPECT_EQ(part.location, "https://example.net/b/res/123.htm");
  ASSERT_EQ(part_at(k_mhtml, "https://example.net/b/thumb/1718000000001s.jpg", part),
            mhtml_status::found);
  EXPECT_EQ(part.location, "https://example.net/b/thumb/1718000000001s.jpg");
  mhtml_part single;
  ASSERT_EQ(html_part(k_single, true, single), mhtml_status::found);
  EXPECT_EQ(single.location, "");
}

}  // namespace

namespace {

// Where the archive says its page was saved from: the message's own Snapshot-Content-Location, a
// URL folded across lines joined without the fold's blanks; a part's header of that name is none
// of the message's.
TEST(mhtml, the_message_says_where_its_page_was_saved_from) {
  struct {
    const char* what;
    std::string archive;
    std::string_view location;
  } const cases[] = {
      {"as Chromium writes it", std::string(k_mhtml), "https://example.net/b/res/123.htm"},
      {"folded",
       "Snapshot-Content-Location: https://example.net/b/\r\n res/123.htm\r\n" + related(""),
       "https://example.net/b/res/123.htm"},
      {"only in a part",
       related("--b\r\nSnapshot-Content-Location: https://example.net/b/res/9.htm\r\n"
               "Content-Type: text/html\r\n\r\npage\r\n--b--\r\n"),
       ""},
      {"none", std::string(k_mht), ""},
  };
  for (const auto& c : cases) {
    mime_index index;
    mime_feed(index, c.archive);
    mime_finish(index);
    (void)mime_html_part(index);
    EXPECT_EQ(index.snapshot_location, c.location) << c.what;
  }
}

}  // namespace
