// Pages saved as one file by two kinds of saver, in the shapes they write, made here for the unit
// and the end-to-end tests alike: a board extension's self-contained .html, which keeps every
// image in a <template> after the posts, and an older saver's MHT archive, its page in 8-bit
// Shift-JIS and its title in an ISO-2022-JP Subject. Plain string work, no converter, so that the
// unit tests of the .exe make them too: the callers give the bytes in the encoding they are saved
// in.
#ifndef MORIVANE_TESTS_ONE_FILE_SAVES_H_
#define MORIVANE_TESTS_ONE_FILE_SAVES_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// `bytes` in base64 (the standard alphabet, '=' padding), in lines of 76 characters, each ended by
// `line_end`.
inline std::string base64_in_lines(std::string_view bytes, std::string_view line_end) {
  static constexpr char k_alphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string encoded;
  for (std::size_t at = 0; at < bytes.size(); at += 3) {
    std::uint32_t group = static_cast<unsigned char>(bytes[at]) << 16;
    if (at + 1 < bytes.size()) group |= static_cast<unsigned char>(bytes[at + 1]) << 8;
    if (at + 2 < bytes.size()) group |= static_cast<unsigned char>(bytes[at + 2]);
    encoded += k_alphabet[(group >> 18) & 63];
    encoded += k_alphabet[(group >> 12) & 63];
    encoded += at + 1 < bytes.size() ? k_alphabet[(group >> 6) & 63] : '=';
    encoded += at + 2 < bytes.size() ? k_alphabet[group & 63] : '=';
  }
  std::string lines;
  for (std::size_t at = 0; at < encoded.size(); at += 76) {
    lines += encoded.substr(at, 76);
    lines += line_end;
  }
  return lines;
}

// An image a page showed: the address its <img src> named, and the bytes found there.
struct shown_image {
  std::string src;
  std::string bytes;
};

// How the extension's <img> leads to the <template> its image went to.
enum class template_reference {
  empty_src,  // src="": the template's id names the image's address, nothing else
  src_by_id,  // src="#embed:<address>", the template's id
};

// `page` (UTF-8, the board's own charset declaration left as it was) as the board extension saves
// it as one file: <meta charset="UTF-8"> put first in its head; each image's src="<address>"
// emptied or made "#embed:<address>"; the images, in the order given, each in a
// <template id="embed:<address>"> before </body>, its data: URI (image/jpeg, base64 in lines of 76
// characters) on lines of its own, LF line ends as the browser's script writes them; and the
// script that puts them back when the page opens.
inline std::string template_embedded_page(std::string page, const std::vector<shown_image>& images,
                                          template_reference reference) {
  const auto replace_all = [&page](const std::string& from, const std::string& to) {
    for (std::size_t at = page.find(from); at != std::string::npos;
         at = page.find(from, at + to.size())) {
      page.replace(at, from.size(), to);
    }
  };
  const auto insert_at = [&page](std::string_view mark, std::size_t after,
                                 const std::string& text) {
    const std::size_t at = page.find(mark);
    if (at != std::string::npos) page.insert(at + after, text);
  };
  insert_at("<head>", 6, "<meta charset=\"UTF-8\">\n");
  std::string templates;
  for (const shown_image& image : images) {
    const std::string id = "embed:" + image.src;
    replace_all("src=\"" + image.src + "\"",
                reference == template_reference::empty_src ? "src=\"\"" : "src=\"#" + id + "\"");
    templates += "<template id=\"" + id + "\">\ndata:image/jpeg;base64," +
                 base64_in_lines(image.bytes, "\n") + "</template>\n";
  }
  insert_at("</body>", 0,
            templates +
                "<script>for(const t of document.querySelectorAll('template[id^=\"embed:\"]'))"
                "for(const i of document.querySelectorAll('img[src=\"#'+t.id+'\"],img[src=\"\"]'))"
                "if(i.src===''||i.getAttribute('src')==='#'+t.id)i.src=t.innerHTML.trim();"
                "</script>\n");
  return page;
}

// A file an archive holds beside its page: its type, its address and its bytes.
struct archive_file {
  std::string type;
  std::string location;
  std::string bytes;
};

// `html` (Shift-JIS bytes, CR LF) as an older MHT saver wrote a page saved as one file: CR LF, a
// preamble, the page as the first part, in 8bit, with `charset` in its Content-Type (none when
// empty), then `files` in base64; its title as the Subject, each of `subject_words` (ISO-2022-JP
// bytes, each ending in ASCII) an RFC 2047 encoded word of its own, folded onto lines of their own.
inline std::string eight_bit_archive(const std::string& html, const std::string& address,
                                     const std::string& charset,
                                     const std::vector<std::string>& subject_words,
                                     const std::vector<archive_file>& files) {
  const std::string boundary = "----=_NextPart_000_0000_01C84C1A.7B3F2E40";
  std::string subject;
  for (const std::string& word : subject_words) {
    std::string encoded = base64_in_lines(word, "");
    subject += (subject.empty() ? "" : "\r\n ") + ("=?ISO-2022-JP?B?" + encoded + "?=");
  }
  std::string archive = "From: <Saved by Microsoft Internet Explorer 5>\r\nSubject: " + subject +
                        "\r\nDate: Tue, 1 Jan 2008 09:30:00 +0900\r\nMIME-Version: 1.0\r\n"
                        "Content-Type: multipart/related;\r\n\tboundary=\"" +
                        boundary +
                        "\";\r\n\ttype=\"text/html\"\r\n"
                        "X-MimeOLE: Produced By Microsoft MimeOLE V6.00.2900.3198\r\n\r\n"
                        "This is a multi-part message in MIME format.\r\n\r\n--" +
                        boundary + "\r\nContent-Type: text/html" +
                        (charset.empty() ? "" : ";\r\n\tcharset=\"" + charset + "\"") +
                        "\r\nContent-Transfer-Encoding: 8bit\r\nContent-Location: " + address +
                        "\r\n\r\n" + html + "\r\n";
  for (const archive_file& file : files) {
    archive += "--" + boundary + "\r\nContent-Type: " + file.type +
               "\r\nContent-Transfer-Encoding: base64\r\nContent-Location: " + file.location +
               "\r\n\r\n" + base64_in_lines(file.bytes, "\r\n") + "\r\n";
  }
  return archive + "--" + boundary + "--\r\n";
}

#endif  // MORIVANE_TESTS_ONE_FILE_SAVES_H_
