// The thumbnail a page saved as one file holds inside it: which <img> of the page is the opening
// post's, and which part of an archive or which data: URI gives it.
#include "catalogue/embedded_thumbnail.h"
#include "catalogue/entry_details.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "one_file_saves.h"
#include "text/mime.h"

namespace {

using namespace std::string_view_literals;

// The name has 13 digits, and the functions under test add what surrounds it: "src/1718000000001."
// in the link to the file, "1718000000001s." in the id of a template. The pages below differ from
// it in one digit or one letter where a near miss must not match.
constexpr std::string_view k_image = "1718000000001";

// `text` with every `from` in it made `to`.
std::string replaced_all(std::string text, std::string_view from, std::string_view to) {
  // The search goes on after the text just put in, so a `to` that holds `from` is not replaced
  // again. With "\n" made "\r\n" in "a\nb", the match at 1 becomes two bytes and the search
  // resumes at 3; resuming at 2 would find the same line feed for ever. `from` must not be empty:
  // it would match at every place and the loop would not end.
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

TEST(opening_thumbnail_src, is_the_image_inside_the_link_to_the_opening_file) {
  // The prefix has 23 characters, so the URI has 12023. The case that uses it expects all of them
  // back, so a limit on the length of a tag that cut this one short would show as a wrong or
  // missing src.
  const std::string long_data = "data:image/jpeg;base64," + std::string(12000, 'A');
  struct {
    const char* what;
    std::string head;
    // nullopt stands for no usable address, which takes in an <img> with an empty src or none.
    // embedded_thumbnail has to tell those from a page without any such <img>, so it asks for the
    // tag and reads the src itself.
    std::optional<std::string> src;
  } const cases[] = {
      {"current layout",
       "<div class=\"thre\"><a href=\"/b/src/1718000000001.jpg\" target=\"_blank\"><img "
       "src=\"/b/thumb/1718000000001s.jpg\" border=\"0\" width=\"250\"></a>",
       "/b/thumb/1718000000001s.jpg"},
      {"old layout: the link of the file's name first, values unquoted",
       "画像ファイル名：<a href=\"src/1718000000001.jpg\" target=\"_blank\">1718000000001.jpg</a>"
       "-(84 B)<br>\r\n<a href=src/1718000000001.jpg target=_blank><img "
       "src=thumb/1718000000001s.jpg "
       "border=0 align=left></a>",
       "thumb/1718000000001s.jpg"},
      {"as Chromium saves it: absolute",
       "<a href=\"https://may.2chan.net/b/src/1718000000001.jpg\" target=\"_blank\">"
       "<img src=\"https://may.2chan.net/b/thumb/1718000000001s.jpg\"></a>",
       "https://may.2chan.net/b/thumb/1718000000001s.jpg"},
      {"a single-file save: a data: URI longer than any other tag",
       "<a href=\"https://may.2chan.net/b/src/1718000000001.jpg\"><img alt=\"\" src=\"" +
           long_data + "\" width=250></a>",
       long_data},
      {"an icon between the link of the file's name and the thumbnail's link",
       "<a href=\"src/1718000000001.jpg\">1718000000001.jpg</a><img src=\"icon.png\">"
       "<a href=\"src/1718000000001.jpg\"><img src=\"thumb/1718000000001s.jpg\"></a>",
       "thumb/1718000000001s.jpg"},
      {"upper case, other images before and another file's link",
       "<IMG SRC=\"banner.png\"><A HREF=\"src/1718000000009.jpg\"><IMG SRC=\"t9.jpg\"></A>"
       "<A HREF='src/1718000000001.jpg'><IMG SRC='thumb/1718000000001s.jpg'></A>",
       "thumb/1718000000001s.jpg"},
      {"a quoted '>' before the src", "<a href=\"src/1718000000001.jpg\"><img alt=\"a>b\" src=x>",
       "x"},
      {"&amp; in the src",
       "<a href=\"src/1718000000001.jpg\"><img src=\"t.jpg?a=1&amp;b=2&amp;amp;\"></a>",
       "t.jpg?a=1&b=2&amp;"},
      {"a link that is never closed", "<a href=\"src/1718000000001.jpg\"><img src=\"t.jpg\">",
       "t.jpg"},
      {"lazy, no src",
       "<a href=\"src/1718000000001.jpg\"><img data-src=\"t.jpg\" loading=lazy></a>", std::nullopt},
      {"an empty src", "<a href=\"src/1718000000001.jpg\"><img src=\"\"></a>", std::nullopt},
      {"only a link of text", "<a href=\"src/1718000000001.jpg\">1718000000001.jpg</a><img src=x>",
       std::nullopt},
      {"not a link: <abbr>, <area>",
       "<abbr title=\"src/1718000000001.jpg\"><img src=\"a.jpg\"></abbr>"
       "<area href=\"src/1718000000001.jpg\"><img src=\"b.jpg\">",
       std::nullopt},
      {"the name without its dot", "<a href=\"src/1718000000001s\"><img src=\"t.jpg\"></a>",
       std::nullopt},
      {"no image at all", "<a href=\"src/1718000000001.jpg\">x</a>", std::nullopt},
  };
  for (const auto& c : cases) {
    // The src comes back with its &amp; undone once only: "a=1&amp;b=2&amp;amp;" gives
    // "a=1&b=2&amp;". Undoing it until nothing changed would give another address than the page
    // means.
    EXPECT_EQ(opening_thumbnail_src(c.head, k_image), c.src) << c.what;
  }
  // An empty image name would otherwise fit the link "src/.jpg", so a post without a file could be
  // given some image of the page. It must give nothing, even though the link and the image are
  // both there.
  EXPECT_EQ(opening_thumbnail_src("<a href=\"src/.jpg\"><img src=\"t.jpg\"></a>", ""),
            std::nullopt);
}

// An archive as Chromium writes it: the page in quoted-printable with absolute addresses, a style
// sheet, another post's thumbnail before the opening post's, and the opening post's.
constexpr std::string_view k_chromium =
    "From: <Saved by Blink>\r\n"
    "Snapshot-Content-Location: https://may.2chan.net/b/res/100.htm\r\n"
    "MIME-Version: 1.0\r\n"
    "Content-Type: multipart/related;\r\n"
    "\ttype=\"text/html\";\r\n"
    "\tboundary=\"----MultipartBoundary--x----\"\r\n"
    "\r\n"
    "\r\n"
    "------MultipartBoundary--x----\r\n"
    "Content-Type: text/html\r\n"
    "Content-Transfer-Encoding: quoted-printable\r\n"
    "Content-Location: https://may.2chan.net/b/res/100.htm\r\n"
    "\r\n"
    "<html><body><a href=3D\"https://may.2chan.net/b/src/1718000000001.jpg\"><img src=\r\n"
    "=3D\"https://may.2chan.net/b/thumb/1718000000001s.jpg\"></a><blockquote>x</blo=\r\n"
    "ckquote><a href=3D\"https://may.2chan.net/b/src/1718000000002.jpg\"><img src=3D\"ht=\r\n"
    "tps://may.2chan.net/b/thumb/1718000000002s.jpg\"></a></body></html>\r\n"
    "------MultipartBoundary--x----\r\n"
    "Content-Type: text/css\r\n"
    "Content-Transfer-Encoding: quoted-printable\r\n"
    "Content-Location: https://may.2chan.net/b/futaba.css\r\n"
    "\r\n"
    "body { color: #800000 }\r\n"
    "------MultipartBoundary--x----\r\n"
    "Content-Type: image/jpeg\r\n"
    "Content-Transfer-Encoding: base64\r\n"
    "Content-Location: https://may.2chan.net/b/thumb/1718000000002s.jpg\r\n"
    "\r\n"
    "/9j/4AAC\r\n"
    "------MultipartBoundary--x----\r\n"
    "Content-Type: image/jpeg\r\n"
    "Content-Transfer-Encoding: base64\r\n"
    "Content-Location: https://may.2chan.net/b/thumb/\r\n"
    " 1718000000001s.jpg\r\n"
    "\r\n"
    "/9j/4AAB\r\n"
    "------MultipartBoundary--x------\r\n";

// An older browser's: relative addresses in the page, a Content-ID for one image.
std::string older(std::string_view src) {
  // The two images differ in their last byte, so the bytes tell which part answered: "/9j/4AAD"
  // decodes to FF D8 FF E0 00 03, found by its address, and "/9j/4AAE" to the same with 04, found
  // by its Content-ID. `src` goes between double quotes as it stands and must hold none.
  return "MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=\"=_b\"\r\n\r\n"
         "--=_b\r\nContent-Type: text/html; charset=\"shift_jis\"\r\n"
         "Content-Location: http://may.2chan.net/b/res/100.htm\r\n\r\n"
         "<a href=\"src/1718000000001.jpg\"><img src=\"" +
         std::string(src) +
         "\"></a><blockquote>x</blockquote>\r\n"
         "--=_b\r\nContent-Type: image/jpeg\r\nContent-Transfer-Encoding: base64\r\n"
         "Content-Location: http://may.2chan.net/b/thumb/1718000000001s.jpg\r\n\r\n/9j/4AAD\r\n"
         "--=_b\r\nContent-Type: image/jpeg\r\nContent-Transfer-Encoding: base64\r\n"
         "Content-ID: <thumb@archive>\r\n\r\n/9j/4AAE\r\n--=_b--\r\n";
}

// An index of the whole `archive`, its HTML part found.
mime_index index_of(std::string_view archive) {
  mime_index index;
  mime_feed(index, archive);
  // Tells the index that no more bytes come. After this a part that is not there is answered with
  // none; without it the answer stays need_more, as in the test that feeds a prefix.
  mime_finish(index);
  // EXPECT and not ASSERT, since a function that returns a value cannot use the ASSERT macros.
  // After a failure here the caller's checks still run, on an index without its page.
  EXPECT_EQ(mime_html_part(index), mhtml_status::found);
  return index;
}

// Reads the archive's bytes again, as the catalogue reads a part the index passed.
mime_reread reread_of(std::string_view archive) {
  // The lambda copies the view, not the bytes, so the archive's string must outlive the reader.
  // `offset` counts from the start of the whole archive, headers included, not from the part.
  return [archive](std::uint64_t offset, std::uint64_t count, std::string& bytes) {
    bytes.assign(archive.substr(offset, count));
    return true;
  };
}

TEST(embedded_thumbnail, is_the_part_at_the_opening_thumbnails_address) {
  const std::string lazy = [] {
    std::string archive(k_chromium);
    // The blank before the digits picks the folded Content-Location line of the last part: in the
    // page the same name follows a slash. So the page still asks for 1718000000001s.jpg while the
    // archive holds only other images.
    const std::size_t at = archive.find(" 1718000000001s.jpg");
    // 19 is the length of the name with its blank: 1 + 13 digits + 5 for "s.jpg". The replacement
    // is as long, so nothing else in the archive moves.
    archive.replace(at, 19, " 1718000000003s.jpg");
    return archive;
  }();
  struct {
    const char* what;
    std::string archive;
    mhtml_status status;
    // The expected bytes hold a zero, so their literals need the sv suffix, which keeps the full
    // length of 6. Made from a plain literal, the view would end at the zero, after 4 bytes.
    std::string_view bytes;
  } const cases[] = {
      {"Chromium's archive", std::string(k_chromium), mhtml_status::found,
       "\xFF\xD8\xFF\xE0\x00\x01"sv},
      {"a relative address", older("../thumb/1718000000001s.jpg"), mhtml_status::found,
       "\xFF\xD8\xFF\xE0\x00\x03"sv},
      {"an address from the root", older("/b/thumb/1718000000001s.jpg"), mhtml_status::found,
       "\xFF\xD8\xFF\xE0\x00\x03"sv},
      {"a Content-ID", older("cid:thumb@archive"), mhtml_status::found,
       "\xFF\xD8\xFF\xE0\x00\x04"sv},
      {"a data: URI in the archive's page", older("data:image/jpeg;base64,/9j/4AAF"),
       mhtml_status::found, "\xFF\xD8\xFF\xE0\x00\x05"sv},
      {"the thumbnail never fetched", lazy, mhtml_status::none, ""},
      {"no part at that address", older("thumb/1718000000001.jpg"), mhtml_status::none, ""},
  };
  for (const auto& c : cases) {
    mime_index index = index_of(c.archive);
    std::string bytes;
    // The page passed is the index's decoded HTML part, not the archive's text: in Chromium's
    // archive the addresses are broken by soft line ends and "=3D", and would not be found in the
    // raw bytes.
    EXPECT_EQ(embedded_thumbnail(index.html.bytes, &index, k_image, reread_of(c.archive), bytes),
              c.status)
        << c.what;
    // Also checked where nothing is found: `bytes` starts empty and must still be empty then.
    EXPECT_EQ(bytes, c.bytes) << c.what;
  }
}

// The thumbnail's part before the HTML part: passed by the index, which did not know it was
// wanted, and read again.
TEST(embedded_thumbnail, a_part_before_the_html_part_is_read_again) {
  std::string archive = older("../thumb/1718000000001s.jpg");
  const std::size_t html = archive.find("--=_b\r\nContent-Type: text/html");
  const std::size_t image = archive.find("--=_b\r\nContent-Type: image/jpeg");
  const std::size_t after = archive.find("--=_b\r\n", image + 1);
  // Moves the first image's part in front of the HTML part. Each slice begins at its own delimiter
  // line and runs up to the next one, so the archive stays well formed in the new order. `after`
  // is the delimiter of the part with the Content-ID, which stays last.
  archive = archive.substr(0, html) + archive.substr(image, after - image) +
            archive.substr(html, image - html) + archive.substr(after);
  mime_index index = index_of(archive);
  int reads = 0;
  const mime_reread reread = [&](std::uint64_t offset, std::uint64_t count, std::string& bytes) {
    // Counts the calls, so that the test can tell a part read again from one the index had kept;
    // the bytes alone would be the same either way.
    ++reads;
    return reread_of(archive)(offset, count, bytes);
  };
  std::string bytes;
  EXPECT_EQ(embedded_thumbnail(index.html.bytes, &index, k_image, reread, bytes),
            mhtml_status::found);
  EXPECT_EQ(bytes, "\xFF\xD8\xFF\xE0\x00\x03"sv);
  // One read is enough for the part wanted, and shows that no other part is read again on the way.
  EXPECT_EQ(reads, 1);
}

// Cut before the thumbnail's part is whole, an archive needs more; the answer of the whole file
// comes once its delimiter is read. One index is fed a byte at a time from where its HTML part is
// found, as the catalogue reads on after it.
TEST(embedded_thumbnail, a_prefix_needs_more_until_the_part_is_whole) {
  const std::string_view archive = k_chromium;
  // The end of the delimiter line that closes the HTML part: 30 characters and CR LF make 32. The
  // search starts at "</html>" because the same line also stands before the HTML part.
  const std::size_t html_end =
      archive.find("------MultipartBoundary--x----\r\n", archive.find("</html>")) + 32;
  // The closing delimiter has two more dashes, so 34 with its CR LF. It ends the archive, which
  // makes `part_end` the archive's size: the loop below expects need_more at each size but the
  // last, and found there.
  const std::size_t part_end = archive.rfind("------MultipartBoundary--x------") + 34;
  mime_index index;
  // All but the line feed of the delimiter after the page. The HTML part does not count as found
  // until that line is whole, so the next byte decides it.
  mime_feed(index, archive.substr(0, html_end - 1));
  EXPECT_EQ(mime_html_part(index), mhtml_status::need_more);
  for (std::size_t size = html_end; size <= archive.size(); ++size) {
    // Feeds the one byte that brings the total to `size`. The index keeps its state from step to
    // step, so a byte given twice or left out would spoil the steps after it. mime_finish is not
    // called, as more bytes may still come.
    mime_feed(index, archive.substr(size - 1, 1));
    ASSERT_EQ(mime_html_part(index), mhtml_status::found) << size;
    std::string bytes;
    // The reader given here can see the whole archive, past what has been fed. The answer must
    // still be need_more until the index itself has come to the end of the part.
    const mhtml_status status =
        embedded_thumbnail(index.html.bytes, &index, k_image, reread_of(archive), bytes);
    if (size < part_end) {
      EXPECT_EQ(status, mhtml_status::need_more) << size;
    } else {
      EXPECT_EQ(status, mhtml_status::found) << size;
      EXPECT_EQ(bytes, "\xFF\xD8\xFF\xE0\x00\x01"sv) << size;
    }
  }
}

// A page that is no archive, passed with a null index. A src that is neither a data: URI, nor
// empty, nor "#id" gives none at once and not need_more, since more of the page could not help. So
// does an <img> that comes only after the first BLOCKQUOTE, as the opening post's tag is looked
// for before it.
TEST(embedded_thumbnail, of_a_single_file_page_is_its_data_uri) {
  struct {
    const char* what;
    std::string_view page;
    mhtml_status status;
    std::string_view bytes;
  } const cases[] = {
      {"a JPEG",
       "<a href=\"https://may.2chan.net/b/src/1718000000001.jpg\"><img src=\"data:image/jpeg;"
       "base64,/9j/4AAG\"></a><blockquote>x</blockquote>",
       mhtml_status::found, "\xFF\xD8\xFF\xE0\x00\x06"sv},
      {"a PNG, taken as it is",
       "<a href=\"src/1718000000001.jpg\"><img src=\"data:image/png;base64,iVBORw0KGgo=\"></a>",
       mhtml_status::found, "\x89PNG\r\n\x1A\n"sv},
      {"a complete save's file", "<a href=\"src/1718000000001.jpg\"><img src=\"a_files/1s.jpg\">",
       mhtml_status::none, ""},
      {"after the first BLOCKQUOTE",
       "<blockquote>x</blockquote><a href=\"src/1718000000001.jpg\"><img "
       "src=\"data:image/jpeg;base64,/9j/4AAG\"></a>",
       mhtml_status::none, ""},
      // An archive that was no MIME, read as a page: no parts to look in.
      {"a plain page named .mhtml",
       "<a href=\"src/1718000000001.jpg\"><img src=\"thumb/1718000000001s.jpg\"></a>\r\n"
       "--b\r\nContent-Location: thumb/1718000000001s.jpg\r\n\r\n/9j/\r\n",
       mhtml_status::none, ""},
  };
  for (const auto& c : cases) {
    std::string bytes;
    // No reader is needed: with a null index the function returns before mime_part_at, the one
    // place that uses `reread`.
    EXPECT_EQ(embedded_thumbnail(c.page, nullptr, k_image, {}, bytes), c.status) << c.what;
    EXPECT_EQ(bytes, c.bytes) << c.what;
  }
}

// Pages that keep their images apart from their <img>s: the board extension's self-contained
// save, where each image is a <template> after the posts, and pages whose opening thumbnail names
// an element by id. Each thumbnail a JPEG of its own.
const std::string k_opening_jpeg = "\xFF\xD8\xFF\xE0 the opening post's thumbnail";
// The blank after \xE0 has to stay: a hex escape takes in all the hex digits that follow, and the
// "a" of the next word is one. The text after the first bytes differs from the opening post's, so
// a mix-up of the two shows in the comparison.
const std::string k_reply_jpeg = "\xFF\xD8\xFF\xE0 a reply's thumbnail";
constexpr std::string_view k_opening_thumb = "https://may.2chan.net/b/thumb/1718000000001s.jpg";
// Differs from the opening post's address only in the last digit of the name, so a search must
// compare the whole name to tell the two templates apart.
constexpr std::string_view k_reply_thumb = "https://may.2chan.net/b/thumb/1718000000002s.jpg";

// The current layout as the board serves it, in UTF-8 but declaring Shift-JIS as the board does:
// the opening post's thumbnail, a reply's.
const std::string k_board_page =
    "<!DOCTYPE html><html lang=\"ja\"><head>"
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\">"
    "<title>二次元裏＠ふたば</title></head><body>\n<div class=\"thre\" data-res=\"100\">\n"
    "<a href=\"https://may.2chan.net/b/src/1718000000001.jpg\" target=\"_blank\"><img src=\"" +
    std::string(k_opening_thumb) +
    "\" border=\"0\" align=\"left\" width=\"250\" height=\"188\"></a>No.100\n"
    "<blockquote>スレ<br>本文</blockquote>\n<table border=\"0\"><tr><td class=\"rtd\">No.101 "
    "<a href=\"https://may.2chan.net/b/src/1718000000002.jpg\" target=\"_blank\"><img src=\"" +
    std::string(k_reply_thumb) +
    "\" border=\"0\"></a><blockquote>レス</blockquote></td></tr></table>\n</div></body></html>\n";

// The board page saved by the extension, its reply's template first.
std::string template_page(template_reference reference) {
  // With the reply's template ahead, code that simply took the first <template> of the page would
  // return k_reply_jpeg and fail the tests. The opening post's must be picked by its name or its
  // id.
  return template_embedded_page(
      k_board_page,
      {{std::string(k_reply_thumb), k_reply_jpeg}, {std::string(k_opening_thumb), k_opening_jpeg}},
      reference);
}

// A page whose opening post's <img> is `image`, then `rest` after its comment.
std::string kept_apart(std::string_view image, std::string_view rest) {
  // The BLOCKQUOTE ends the stretch in which the opening post's <img> is looked for. `rest` comes
  // after it, so what it holds can be found only by the search over the whole page.
  return "<a href=\"https://may.2chan.net/b/src/1718000000001.jpg\">" + std::string(image) +
         "</a><blockquote>x</blockquote>" + std::string(rest);
}

TEST(embedded_thumbnail, of_a_page_that_keeps_it_apart_is_the_element_it_names) {
  const std::string by_name = template_page(template_reference::empty_src);
  const std::string by_id = template_page(template_reference::src_by_id);
  const std::string jpeg_uri = "data:image/jpeg;base64,/9j/4AAG";
  // The two failures differ. need_more means that the element was not found or has no end yet;
  // none means that it was found whole and gives no image. In "embed:91718000000001s.jpg" the name
  // matches at 7, but the digit 9 before it rules the template out. For "#t1", the "t1" in the src
  // and the one opening the paragraph follow no "=", and " id=t1" in the text belongs to the tag
  // <p>, which has no id; only the <img> after it is taken.
  struct {
    const char* what;
    std::string page;
    mhtml_status status;
    std::string_view bytes;
  } const cases[] = {
      {"the extension's page, src empty: the template named after the thumbnail's address", by_name,
       mhtml_status::found, k_opening_jpeg},
      {"the extension's page, src naming the template by id", by_id, mhtml_status::found,
       k_opening_jpeg},
      {"CR LF and blanks around the URI",
       replaced_all(replaced_all(by_name, "\n", "\r\n"), "\">\r\ndata:", "\">\r\n \tdata:"),
       mhtml_status::found, k_opening_jpeg},
      {"a template named after the file alone, the <img> without a src",
       kept_apart("<img border=0>",
                  "<template id=\"embed:1718000000001s.jpg\">" + jpeg_uri + "</template>"),
       mhtml_status::found, "\xFF\xD8\xFF\xE0\x00\x06"sv},
      {"a template holding an <img>",
       kept_apart("<img src=\"\">",
                  "<TEMPLATE id='embed:1718000000001s.jpg'>\n<img alt=\"\" src=\"" + jpeg_uri +
                      "\"></TEMPLATE>"),
       mhtml_status::found, "\xFF\xD8\xFF\xE0\x00\x06"sv},
      {"src naming another element by id, its id after blanks and a quote, found past the text",
       kept_apart("<img src=\"#t1\">",
                  "<p>t1 id=t1</p><img class=x id = 't1' src=\"" + jpeg_uri + "\">"),
       mhtml_status::found, "\xFF\xD8\xFF\xE0\x00\x06"sv},
      // Not found in these bytes: a later part of the page may hold it.
      {"src naming no element, though a template is named after the thumbnail",
       kept_apart("<img src=\"#gone\">",
                  "<template id=\"embed:x/1718000000001s.jpg\">" + jpeg_uri + "</template>"),
       mhtml_status::need_more, ""},
      {"only a reply's template",
       kept_apart("<img src=\"\">",
                  "<template id=\"embed:x/1718000000002s.jpg\">" + jpeg_uri + "</template>"),
       mhtml_status::need_more, ""},
      {"a template named after a longer number",
       kept_apart("<img src=\"\">",
                  "<template id=\"embed:91718000000001s.jpg\">" + jpeg_uri + "</template>"),
       mhtml_status::need_more, ""},
      {"the id only in a data-id and in text",
       kept_apart("<img src=\"#t1\">", "<i data-id=\"t1\" src=\"" + jpeg_uri + "\">id=t1</i>"),
       mhtml_status::need_more, ""},
      {"a template left open",
       kept_apart("<img src=\"\">", "<template id=\"embed:1718000000001s.jpg\">" + jpeg_uri),
       mhtml_status::need_more, ""},
      // Found, and holding no image.
      {"a template of text",
       kept_apart("<img src=\"\">", "<template id=\"embed:1718000000001s.jpg\">x</template>"),
       mhtml_status::none, ""},
      {"an element whose src is a file",
       kept_apart("<img src=\"#t1\">", "<img id=\"t1\" src=\"thumb/1718000000001s.jpg\">"),
       mhtml_status::none, ""},
      {"a data: URI that does not decode",
       kept_apart(
           "<img src=\"\">",
           "<template id=\"embed:1718000000001s.jpg\">data:image/jpeg;base64,/9j</template>"),
       mhtml_status::none, ""},
  };
  for (const auto& c : cases) {
    std::string bytes;
    // Each page is passed whole, yet a missing element gives need_more: the function cannot know
    // that `page` is complete. The caller, who does, takes it as none.
    EXPECT_EQ(embedded_thumbnail(c.page, nullptr, k_image, {}, bytes), c.status) << c.what;
    EXPECT_EQ(bytes, c.bytes) << c.what;
  }
}

// The extension's page read as far as its head and then on, as the catalogue reads a large one:
// it needs more until the opening post's template is whole, whatever the cut.
TEST(embedded_thumbnail, a_page_that_keeps_it_apart_needs_more_until_its_element_is_whole) {
  for (const template_reference reference :
       {template_reference::empty_src, template_reference::src_by_id}) {
    const std::string page = template_page(reference);
    const std::size_t opening = page.find("<template id=\"embed:" + std::string(k_opening_thumb));
    // Without this check a missing template would go unnoticed below: `find` from npos gives npos,
    // and npos + 10 wraps round to 9, so that every size would be expected to be found.
    ASSERT_NE(opening, std::string::npos);
    // 10 is the length of "</template" without its ">". The content is known to be whole as soon
    // as that much of the end tag is there, so found is expected one byte before the tag is
    // closed.
    const std::size_t whole = page.find("</template>", opening) + 10;
    // The first cut ends just before the BLOCKQUOTE, so the opening post's <img> is whole in every
    // one. A shorter start, without the <img>, would give none and not need_more.
    for (std::size_t size = page.find("<blockquote>"); size <= page.size(); ++size) {
      std::string bytes;
      // Each call starts afresh from the first byte, as nothing is kept between calls for a page
      // that is no archive. What one cut finds must therefore be what every longer one finds.
      const mhtml_status status =
          embedded_thumbnail(std::string_view(page).substr(0, size), nullptr, k_image, {}, bytes);
      EXPECT_EQ(status, size < whole ? mhtml_status::need_more : mhtml_status::found) << size;
      EXPECT_EQ(bytes, size < whole ? "" : k_opening_jpeg) << size;
    }
  }
}

// The older MHT saver's archive: the page in 8bit Shift-JIS, its title an ISO-2022-JP Subject,
// the thumbnail at its address; an archive that holds the extension's page gives its template,
// and one without either needs nothing more: its page is whole.
TEST(embedded_thumbnail, of_an_older_savers_archive_is_the_part_at_its_address) {
  // 「あけおめ」 in Shift-JIS; 「二次元裏＠ふたば」 in ISO-2022-JP, in two encoded words.
  const std::string html =
      "<HTML><HEAD><TITLE>x</TITLE></HEAD>\r\n<BODY>\r\n"
      "<a href=\"http://may.2chan.net/b/src/1718000000001.jpg\"><img src=\"../thumb/"
      "1718000000001s.jpg\" border=0></a>\r\n<BLOCKQUOTE>\x82\xA0\x82\xAF\x82\xA8\x82\xDF"
      "</BLOCKQUOTE></BODY></HTML>\r\n";
  // Each word begins by switching to the two-byte set (ESC $ B) and ends by switching back to
  // ASCII (ESC ( B), since an encoded word has to decode without the one before it.
  const std::vector<std::string> subject = {"\x1B$BFs<!85N\"\x1B(B", "\x1B$B!w$U$?$P\x1B(B"};
  const std::string address = "http://may.2chan.net/b/res/100.htm";
  // The reply's image comes first, so the address must decide and not the order. "../thumb/" in
  // the page, resolved against `address`, gives the second file's address.
  const std::vector<archive_file> files = {
      {"image/jpeg", "http://may.2chan.net/b/thumb/1718000000002s.jpg", k_reply_jpeg},
      {"image/jpeg", "http://may.2chan.net/b/thumb/1718000000001s.jpg", k_opening_jpeg}};
  // In the last case the archive does hold the thumbnail at its address, but the <img> no longer
  // says so. An empty src leads only to the search for a template, and as the page of an archive
  // is already whole, finding none gives none instead of need_more.
  struct {
    const char* what;
    std::string archive;
    mhtml_status status;
    std::string_view bytes;
  } const cases[] = {
      {"charset shift_jis", eight_bit_archive(html, address, "shift_jis", subject, files),
       mhtml_status::found, k_opening_jpeg},
      {"no charset", eight_bit_archive(html, address, "", subject, files), mhtml_status::found,
       k_opening_jpeg},
      {"the extension's page saved as an archive",
       eight_bit_archive(template_page(template_reference::empty_src), address, "", subject, {}),
       mhtml_status::found, k_opening_jpeg},
      {"an empty src and no template",
       eight_bit_archive(replaced_all(html, "../thumb/1718000000001s.jpg", ""), address, "",
                         subject, files),
       mhtml_status::none, ""},
  };
  for (const auto& c : cases) {
    mime_index index = index_of(c.archive);
    std::string bytes;
    // For the extension's page the template is found in the HTML part itself, so the archive needs
    // no image parts; for the first two cases the part at the resolved address gives the bytes.
    EXPECT_EQ(embedded_thumbnail(index.html.bytes, &index, k_image, reread_of(c.archive), bytes),
              c.status)
        << c.what;
    EXPECT_EQ(bytes, c.bytes) << c.what;
  }
}

}  // namespace
