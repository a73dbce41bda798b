// Reading a page for its row: a page saved as one MHTML file is read as far as its HTML part and
// scanned in it, decoded, with what was read and the decoded part handed back.
#include "reading/read_page.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "case_name.h"
#include "one_file_saves.h"
#include "scanner/read_pieces.h"

namespace {

// One page in memory, read by read_page alone, counting the bytes read.
class one_page final : public page_access {
 public:
  explicit one_page(std::string bytes) : bytes_(std::move(bytes)) {}
  std::uint64_t read_so_far = 0;
  int seeks = 0;
  // The buffer read_page was given: every read must go inside it, or inside one of the page's
  // size that read_page made itself.
  const char* buffer = nullptr;
  std::uint64_t buffer_size = 0;

  [[nodiscard]] std::uint64_t at() const { return at_; }

  int open(const std::string& /*name*/, std::uint64_t* size,
           int* /*error_number*/ = nullptr) override {
    *size = bytes_.size();
    return 0;
  }
  bool read(int /*page*/, char* into, std::uint64_t size, std::uint64_t* got,
            int* /*error_number*/ = nullptr) override {
    *got = std::min<std::uint64_t>(size, bytes_.size() - at_);
    // A read that begins in the buffer ends before its last byte, kept for the terminating zero.
    const auto start = reinterpret_cast<std::uintptr_t>(into);
    const auto first = reinterpret_cast<std::uintptr_t>(buffer);
    if (start >= first && start < first + buffer_size) {
      EXPECT_LE(start - first + *got, buffer_size - 1) << "a read past the buffer";
    }
    std::memcpy(into, bytes_.data() + at_, static_cast<std::size_t>(*got));
    at_ += *got;
    read_so_far += *got;
    return true;
  }
  bool seek(int /*page*/, std::uint64_t offset) override {
    at_ = std::min<std::uint64_t>(offset, bytes_.size());
    ++seeks;
    return true;
  }
  void close(int /*page*/) override {}
  char* allocate(std::uint64_t count) override {
    return static_cast<char*>(std::malloc(static_cast<std::size_t>(count)));
  }
  void release(char* buffer) override { std::free(buffer); }

 private:
  std::string bytes_;
  std::uint64_t at_ = 0;
};

// An archive as Chromium writes it: its HTML part with `html_headers` and `html`, then `after`
// (further parts) and the close delimiter; `before` goes between the first delimiter and the HTML
// part (whole parts, each ending in a delimiter line).
std::string archive(const std::string& html_headers, const std::string& html,
                    const std::string& before = "", const std::string& after = "") {
  return "From: <Saved by Blink>\r\nMIME-Version: 1.0\r\nContent-Type: multipart/related;\r\n"
         "\ttype=\"text/html\";\r\n\tboundary=\"----MultipartBoundary--x----\"\r\n\r\n\r\n"
         "------MultipartBoundary--x----\r\n" +
         before + html_headers + "\r\n" + html + "\r\n------MultipartBoundary--x----\r\n" + after +
         "Content-Type: text/css\r\n\r\np{}\r\n------MultipartBoundary--x------\r\n";
}

const std::string k_qp =
    "Content-Type: text/html\r\nContent-Transfer-Encoding: quoted-printable\r\n";
// The HTML is cut by soft line breaks inside the image name and inside BLOCKQUOTE: scanned as it
// stands, neither would be found.
const std::string k_qp_html =
    "<a href=3D\"src/1718000=\r\n000001.jpg\"></a><BLOCK=\r\nQUOTE>first=3Dline<br>x</blockquote>";
const std::string k_decoded_html =
    "<a href=\"src/1718000000001.jpg\"></a><BLOCKQUOTE>first=line<br>x</blockquote>";

// A base64 image part of about `size` bytes.
std::string image_part(std::size_t size) {
  std::string part = "Content-Type: image/jpeg\r\nContent-Transfer-Encoding: base64\r\n\r\n";
  for (std::size_t i = 0; i < size / 78; ++i) part += std::string(76, 'A') + "\r\n";
  return part + "------MultipartBoundary--x----\r\n";
}

struct archive_case {
  const char* what;
  std::string bytes;
  bool archive;          // read as a .mht or .mhtml
  std::string expected;  // the bytes whose scan it must give
  bool utf8_line;
  std::uint64_t most_read = UINT64_MAX;  // at most this many bytes read
  int seeks = 0;                         // times it is read again from its start
};

void PrintTo(const archive_case& c, std::ostream* out) { *out << c.what; }

std::vector<archive_case> archive_cases() {
  const std::string chromium = archive(k_qp, k_qp_html);
  const std::string big_image_after = archive(k_qp, k_qp_html, "", image_part(4 << 20));
  const std::string big_image_before =
      archive(k_qp, k_qp_html, image_part(1 << 20), image_part(8 << 20));
  const std::string sjis_html = "<blockquote>\x82\xA0=\r\n\x82\xA2<br>";  // no QP: 8bit
  const std::string utf8_line = "<blockquote>\xE3\x81\x82<br>";
  const std::string base64_headers =
      "Content-Type: text/html; charset=\"shift_jis\"\r\nContent-Transfer-Encoding: base64\r\n";
  // "<blockquote>first<br>" in base64, in lines of 16 characters.
  const std::string base64_html = "PGJsb2NrcXVvdGU+\r\nZmlyc3Q8YnI+";
  const std::string not_mime = "<html>" + k_qp_html;
  const std::string no_html =
      "MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=b\r\n\r\n--b\r\n"
      "Content-Type: image/png\r\n\r\n" +
      k_qp_html + "\r\n--b--\r\n";
  const std::string single =
      "MIME-Version: 1.0\r\nContent-Type: text/html; charset=utf-8\r\n"
      "Content-Transfer-Encoding: quoted-printable\r\n\r\n<blockquote>=E3=81=82<br>";
  // The whole file cut inside the HTML part: what it holds is the page.
  const std::string cut = chromium.substr(0, chromium.find("<br>"));
  // An HTML part of more than the first piece, its anchors near its start.
  std::string long_qp = k_qp_html;
  std::string long_html = k_decoded_html;
  for (int i = 0; i < 1000; ++i) {
    long_qp += "\r\n";
    long_html += "\r\n";
    for (int j = 0; j < 20; ++j) {
      long_qp += "=82=A0";
      long_html += "\x82\xA0";
    }
  }
  // Past the first piece of the largest size: archives without an HTML part to scan, whose plain
  // bytes are no longer in their buffer, and a page named .mht whose anchors lie beyond it.
  const std::string far_no_html =
      "MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=b\r\n\r\n--b\r\n" +
      image_part(2 << 20) + "--b\r\nContent-Type: image/png\r\n\r\n" + k_qp_html + "\r\n--b--\r\n";
  const std::string far_undecodable =
      archive("Content-Type: text/html\r\nContent-Transfer-Encoding: base64\r\n", "<blockquote>",
              image_part(2 << 20));
  const std::string far_plain = "<html>\n" + std::string(3 << 20, ' ') + k_decoded_html;
  // Its first line (which the walk must see whole to tell it from a header) longer than that.
  const std::string one_line = "<html>" + std::string(3 << 20, ' ') + k_decoded_html;
  // An older saver's archive: the page in 8bit Shift-JIS (「あけおめ」), its charset in the part's
  // header or only in the page, its title in the Subject as ISO-2022-JP (「ふたば」) in encoded
  // words, or as that saver's raw bytes.
  const std::string older_html =
      "<HTML><HEAD><META HTTP-EQUIV=\"Content-type\" CONTENT=\"text/html; charset=Shift_JIS\">"
      "</HEAD>\r\n<BODY><a href=\"src/1718000000001.jpg\"><img src=\"thumb/1718000000001s.jpg\">"
      "</a>\r\n<BLOCKQUOTE>\x82\xA0\x82\xAF\x82\xA8\x82\xDF<BR>x</BLOCKQUOTE></BODY></HTML>\r\n";
  const std::vector<std::string> jis_words = {"\x1B$B$U$?$P\x1B(B", "\x1B$B$U\x1B(B"};
  const auto older_saver = [&](const std::string& charset, const std::string& raw_subject = "") {
    std::string bytes = eight_bit_archive(older_html, "http://may.2chan.net/b/res/100.htm", charset,
                                          jis_words, {{"image/jpeg", "thumb.jpg", "x"}});
    if (!raw_subject.empty()) {
      const std::size_t at = bytes.find("Subject: ") + 9;
      bytes.replace(at, bytes.find("\r\nDate:") - at, raw_subject);
    }
    return bytes;
  };
  return {
      {"decoded from quoted-printable before it is scanned", chromium, true, k_decoded_html, false},
      {"a page named .htm is scanned as its bytes", chromium, false, chromium, false},
      {"read no further than the first piece that holds the HTML part", big_image_after, true,
       k_decoded_html, false, k_first_piece},
      {"a long HTML part, its scan final in its start: read no further than the first piece",
       archive(k_qp, long_qp, "", image_part(1 << 20)), true, long_html, false, k_first_piece},
      {"read through a large part before the HTML part, no further than the piece that ends it",
       big_image_before, true, k_decoded_html, false,
       (std::uint64_t{1} << 20) + k_largest_archive_piece},
      {"8bit Shift-JIS kept as it stands",
       archive("Content-Type: text/html\r\nContent-Transfer-Encoding: 8bit\r\n", sjis_html), true,
       sjis_html, false},
      {"a UTF-8 charset in the part's header",
       archive("Content-Type: text/html; charset=UTF-8\r\n", utf8_line), true, utf8_line, true},
      {"a UTF-8 meta in the HTML", archive(k_qp, "<meta charset=3Dutf-8>" + utf8_line), true,
       "<meta charset=utf-8>" + utf8_line, true},
      {"a Shift-JIS charset in the part's header over a UTF-8 meta",
       archive("Content-Type: text/html; charset=shift_jis\r\n",
               "<meta charset=utf-8>" + utf8_line),
       true, "<meta charset=utf-8>" + utf8_line, false},
      {"an HTML part in base64", archive(base64_headers, base64_html), true,
       "<blockquote>first<br>", false},
      {"a message that is one HTML part", single, true, "<blockquote>\xE3\x81\x82<br>", true},
      {"a truncated archive", cut, true,
       "<a href=\"src/1718000000001.jpg\"></a><BLOCKQUOTE>first=line", false},
      {"not MIME: its plain bytes", not_mime, true, not_mime, false},
      {"no HTML part: its plain bytes", no_html, true, no_html, false},
      {"an HTML part that does not decode: its plain bytes",
       archive("Content-Type: text/html\r\nContent-Transfer-Encoding: base64\r\n", "<blockquote>"),
       true,
       archive("Content-Type: text/html\r\nContent-Transfer-Encoding: base64\r\n", "<blockquote>"),
       false},
      {"no HTML part past the first MiB: read again as its plain bytes", far_no_html, true,
       far_no_html, false, UINT64_MAX, 1},
      {"an HTML part that does not decode past the first MiB: its plain bytes", far_undecodable,
       true, far_undecodable, false, UINT64_MAX, 1},
      {"not MIME, its anchors past the first MiB: read on from the bytes it has", far_plain, true,
       far_plain, false},
      {"not MIME, its first line longer than the first MiB: read again", one_line, true, one_line,
       false, UINT64_MAX, 1},
      {"an older saver's 8bit Shift-JIS page under charset shift_jis, an ISO-2022-JP Subject",
       older_saver("shift_jis"), true, older_html, false},
      {"an older saver's 8bit Shift-JIS page without a charset", older_saver(""), true, older_html,
       false},
      {"an older saver's Subject in raw ISO-2022-JP", older_saver("", "\x1B$B$U$?$P\x1B(B"), true,
       older_html, false},
      {"an older saver's Subject in raw Shift-JIS, folded",
       older_saver("shift_jis", "\x82\xD3\x82\xBD\r\n \x82\xCE"), true, older_html, false},
  };
}

class archive_table : public testing::TestWithParam<archive_case> {};

TEST_P(archive_table, scanned_in_its_html_part) {
  const archive_case& c = GetParam();
  one_page access(c.bytes);
  std::uint64_t size = 0;
  const int page = access.open("page", &size);
  // An archive's buffer holds one piece.
  std::vector<char> buffer(static_cast<std::size_t>(page_buffer_bytes(size, c.archive)));
  access.buffer = buffer.data();
  access.buffer_size = buffer.size();
  page_reading reading{};
  ASSERT_TRUE(read_page(access, page, buffer.data(), size, reading, c.archive));
  scan_result want{};
  scan_page(c.expected.c_str(), c.expected.size(), want);
  EXPECT_STREQ(reading.result.image_name, want.image_name);
  EXPECT_STREQ(reading.result.first_line, want.first_line);
  EXPECT_EQ(reading.result.image_found, want.image_found);
  EXPECT_EQ(reading.result.line_found, want.line_found);
  EXPECT_EQ(reading.utf8_line, c.utf8_line);
  EXPECT_LE(access.read_so_far, c.most_read);
  EXPECT_EQ(access.seeks, c.seeks);
  EXPECT_EQ(reading.bytes_read, access.at());
  // The decoded HTML part is handed back, so that no one decodes it again, with the index that
  // found it, which takes more of the file from where the reading stopped.
  EXPECT_EQ(reading.in_html_part, c.expected != c.bytes);
  if (reading.in_html_part) {
    EXPECT_EQ(reading.archive.fed, access.at());
    // The rest of the part, fed as the catalogue feeds it, when the reading stopped at its start.
    std::vector<char> more(static_cast<std::size_t>(k_largest_archive_piece));
    while (mime_html_part(reading.archive) == mhtml_status::need_more) {
      std::uint64_t got = 0;
      ASSERT_TRUE(access.read(page, more.data(), more.size(), &got));
      mime_feed(reading.archive, std::string_view(more.data(), static_cast<std::size_t>(got)));
      if (access.at() == size) mime_finish(reading.archive);
    }
    EXPECT_EQ(reading.archive.html.bytes, c.expected);
  }
}

INSTANTIATE_TEST_SUITE_P(cases, archive_table, testing::ValuesIn(archive_cases()),
                         [](const testing::TestParamInfo<archive_case>& info) {
                           return case_name(info.param.what);
                         });

}  // namespace
