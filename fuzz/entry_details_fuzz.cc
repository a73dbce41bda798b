// Fuzz target for what the catalogue reads out of a page beside its row: the page's address, its
// board and thread, its replies, and the thumbnail a page saved as one file holds inside it. Every
// input is a page (or an archive) as it comes, with the opening file named by its first 13 digits.
// The details keep to their forms (a board of printable ASCII, a thread of digits), an address
// resolved against a base has no fragment and resolves to itself again, and the embedded thumbnail
// found in a prefix of an archive, or of a page past its first BLOCKQUOTE, is the one the whole
// file gives, as the catalogue reads a long archive or page in pieces. Any broken check aborts,
// which libFuzzer reports as a crash.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "catalogue/embedded_thumbnail.h"
#include "catalogue/entry_details.h"
#include "text/mime.h"
#include "text/url.h"

namespace {

void check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "entry_details: %s\n", what);
  std::abort();
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The first run of 13 digits in the input, or a name the input does not hold.
std::string image_name_in(std::string_view input) {
  std::size_t run = 0;
  for (std::size_t at = 0; at < input.size(); ++at) {
    run = is_digit(input[at]) ? run + 1 : 0;
    if (run == 13) return std::string(input.substr(at - 12, 13));
  }
  return "1234567890123";
}

void check_details(std::string_view page, std::string_view image_name) {
  const std::string_view head = before_first_comment(page);
  check(head.data() == page.data() && head.size() <= page.size(), "the head is not a prefix");
  entry_details details;
  const bool utf8 = !page.empty() && (page[0] & 1) != 0;
  find_address(head, image_name, page.substr(0, page.size() / 3), utf8, &details);
  check(std::all_of(details.board.begin(), details.board.end(),
                    [](char c) { return c > ' ' && c < 0x7f; }),
        "a board beyond printable ASCII");
  check(std::all_of(details.thread.begin(), details.thread.end(), is_digit), "a thread not digits");
  check(count_replies(page) >= -1, "replies below -1");
  const post_facts posts = read_posts(page, utf8);
  check(posts.deleted >= 0 && posts.deleted <= posts.replies + 1, "more deleted posts than posts");
  check(posts.state != thread_state::gone || posts.replies == -1, "a thread that is gone");
  check(std::all_of(posts.expires.begin(), posts.expires.end(),
                    [](char c) { return c > ' ' - 1 && c < 0x7f && c != '<' && c != '"'; }),
        "an expiry time beyond printable ASCII");
}

void check_resolving(std::string_view input) {
  const std::size_t half = input.size() / 2;
  const std::string_view base = input.substr(0, half);
  const std::string resolved = resolve_address(base, input.substr(half));
  check(resolved.find('#') == std::string::npos, "a fragment in a resolved address");
  check(resolve_address(base, resolved) == resolved || resolved.find(':') == std::string::npos,
        "an absolute address resolves to another");
}

// The thumbnail the file holds, its bytes so far fed to `index` (which is told the file ends there
// when `whole`), as the catalogue asks for it: a page read to its end that needs more has none.
mhtml_status embedded(mime_index& index, std::string_view file, bool whole,
                      std::string_view image_name, std::string& bytes) {
  if (whole) mime_finish(index);
  const mhtml_status part = mime_html_part(index);
  if (part == mhtml_status::need_more) return part;
  if (part == mhtml_status::none) {
    const mhtml_status status = embedded_thumbnail(file, nullptr, image_name, {}, bytes);
    return whole && status == mhtml_status::need_more ? mhtml_status::none : status;
  }
  const mime_reread reread = [file](std::uint64_t offset, std::uint64_t count, std::string& out) {
    out.assign(file.substr(offset, count));
    return true;
  };
  return embedded_thumbnail(index.html.bytes, &index, image_name, reread, bytes);
}

void check_embedded(std::string_view file, std::string_view image_name, bool archive) {
  std::string whole_bytes;
  mime_index whole_index;
  mime_feed(whole_index, file);
  const mhtml_status whole = embedded(whole_index, file, true, image_name, whole_bytes);
  check(whole != mhtml_status::need_more, "the whole file needs more");
  const std::size_t step = std::max<std::size_t>(1, file.size() / 24);
  // A page of HTML is asked for its thumbnail once it is read past its opening post (its scan is
  // final after the first BLOCKQUOTE), then on as it is read on for a thumbnail kept after it.
  if (!archive) {
    const std::size_t head = before_first_comment(file).size();
    for (std::size_t size = head; size < file.size(); size += step) {
      std::string bytes;
      const mhtml_status status =
          embedded_thumbnail(file.substr(0, size), nullptr, image_name, {}, bytes);
      if (status != mhtml_status::found) continue;
      check(whole == mhtml_status::found, "a page's start finds a thumbnail all of it does not");
      check(bytes == whole_bytes, "a page's start finds another thumbnail");
    }
    return;
  }
  // The catalogue feeds one index on as it reads an archive.
  mime_index index;
  for (std::size_t size = 0; size < file.size(); size += step) {
    mime_feed(index, file.substr(size, step));
    std::string bytes;
    if (embedded(index, file.substr(0, std::min(file.size(), size + step)), false, image_name,
                 bytes) != mhtml_status::found) {
      continue;
    }
    check(whole == mhtml_status::found, "a prefix finds a thumbnail the whole file does not");
    check(bytes == whole_bytes, "a prefix finds another thumbnail");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string image_name = image_name_in(input);
  check_details(input, image_name);
  check_resolving(input);
  mime_index index;
  mime_feed(index, input);
  mime_finish(index);
  const bool archive = mime_html_part(index) == mhtml_status::found;
  if (archive) check_details(index.html.bytes, image_name);
  check_embedded(input, image_name, archive);
  return 0;
}
