// The search's text beside the catalogue page.
#include "catalogue/text_chunks.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <string_view>
#include <unordered_set>

#include "catalogue/catalogue_page.h"
#include "catalogue/page_pool.h"
#include "catalogue/post_text.h"
#include "platform/platform.h"
#include "text/ascii.h"
#include "text/utf8.h"

namespace {

bool is_hex_digit(char c) { return is_digit(c) || (c >= 'a' && c <= 'f'); }

bool is_nonce_at(std::string_view text, std::size_t at) {
  if (at + k_nonce_length > text.size()) return false;
  for (std::size_t i = 0; i < k_nonce_length; ++i) {
    if (!is_hex_digit(text[at + i])) return false;
  }
  return true;
}

std::string chunk_name(const std::string& nonce, std::size_t number) {
  char digits[24];
  std::snprintf(digits, sizeof digits, "%04zu", number);
  return std::string(k_text_folder) + "/" + nonce + "-" + digits + ".js";
}

// A chunk as the browser gets it: UTF-16, little-endian, after its byte order mark. Japanese takes
// two bytes a character there against three in UTF-8, and Chromium reads such a script about a
// quarter quicker, with nothing to decode.
std::string as_utf16le(std::string_view utf8) {
  // A character takes at most two bytes for each of its UTF-8 bytes.
  std::string bytes(2 + 2 * utf8.size(), '\0');
  char* out = bytes.data();
  const auto put = [&out](char32_t unit) {
    *out++ = static_cast<char>(unit & 0xFF);
    *out++ = static_cast<char>(unit >> 8);
  };
  put(0xFEFF);
  for (std::size_t at = 0; at < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[at]);
    if (lead < 0x80) {
      put(lead);
      ++at;
      continue;
    }
    // Most of the text: a three-byte character that is no surrogate (lead ED) and whose lead
    // allows any continuation (not E0), decoded here.
    if (lead >= 0xE1 && lead <= 0xEF && lead != 0xED && at + 2 < utf8.size()) {
      const auto second = static_cast<unsigned char>(utf8[at + 1]);
      const auto third = static_cast<unsigned char>(utf8[at + 2]);
      if ((second & 0xC0) == 0x80 && (third & 0xC0) == 0x80) {
        put(static_cast<char32_t>((lead & 0x0F) << 12 | (second & 0x3F) << 6 | (third & 0x3F)));
        at += 3;
        continue;
      }
    }
    const int step = utf8_step(utf8, at);
    if (step < 0) {
      put(0xFFFD);
      at += static_cast<std::size_t>(-step);
      continue;
    }
    const char32_t c = utf8_code_point(utf8.substr(at, static_cast<std::size_t>(step)));
    if (c >= 0x10000) {
      put(0xD800 + ((c - 0x10000) >> 10));
      put(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      put(c);
    }
    at += static_cast<std::size_t>(step);
  }
  bytes.resize(static_cast<std::size_t>(out - bytes.data()));
  return bytes;
}

}  // namespace

bool fresh_nonce(std::string* nonce) {
  unsigned char bytes[k_nonce_length / 2];
  if (!random_bytes(bytes, sizeof bytes)) return false;
  nonce->clear();
  for (const unsigned char byte : bytes) {
    constexpr char k_digits[] = "0123456789abcdef";
    *nonce += k_digits[byte >> 4];
    *nonce += k_digits[byte & 0xF];
  }
  return true;
}

std::string head_with_nonce(const std::string& head, const std::string& nonce) {
  constexpr std::string_view k_directive = "script-src ";
  const std::size_t at = head.find(k_directive);
  if (at == std::string::npos) return head;
  std::string out = head;
  out.insert(at + k_directive.size(), "'nonce-" + nonce + "' ");
  return out;
}

std::string without_nonce(std::string_view text) {
  constexpr std::string_view k_start = "'nonce-";
  std::string out;
  std::size_t from = 0;
  for (std::size_t at = text.find(k_start); at != std::string_view::npos;
       at = text.find(k_start, at + 1)) {
    const std::size_t digits = at + k_start.size();
    if (!is_nonce_at(text, digits) || text.substr(digits + k_nonce_length, 2) != "' ") continue;
    out.append(text.substr(from, at - from));
    from = digits + k_nonce_length + 2;
  }
  out.append(text.substr(from));
  return out;
}

bool is_text_chunk_name(std::string_view name) {
  if (!is_nonce_at(name, 0) || name.substr(k_nonce_length, 1) != "-" || !name.ends_with(".js")) {
    return false;
  }
  const std::string_view number = name.substr(k_nonce_length + 1, name.size() - k_nonce_length - 4);
  return number.size() >= 4 && all_digits(number);
}

namespace {

// Calls `take` with each post of `posts` (posts_string's form).
template <typename take_post>
void for_each_post(std::string_view posts, take_post take) {
  if (posts.empty()) return;
  for (std::size_t at = 0;;) {
    const std::size_t end = posts.find(k_post_separator, at);
    take(posts.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
    if (end == std::string_view::npos) return;
    at = end + 1;
  }
}

// A post's number, its first field.
std::string_view number_of(std::string_view post) {
  return post.substr(0, post.find(k_field_separator));
}

// The posts of a thread of several saves: those of the save it shows, then those that only its
// other saves hold, known by their numbers. A later save has lost the posts deleted before it,
// which an earlier one may keep; a post without a number is its own save's alone.
std::string thread_posts(const std::vector<catalogue_row>& rows, const thread_entry& thread) {
  const std::string& shown = rows[thread.saves.front()].posts;
  std::unordered_set<std::string_view> numbers;
  for_each_post(shown, [&](std::string_view post) { numbers.insert(number_of(post)); });
  std::string posts = shown;
  for (std::size_t save = 1; save < thread.saves.size(); ++save) {
    for_each_post(rows[thread.saves[save]].posts, [&](std::string_view post) {
      const std::string_view number = number_of(post);
      if (number.empty() || !numbers.insert(number).second) return;
      if (!posts.empty()) posts += k_post_separator;
      posts += post;
    });
  }
  return posts;
}

// The posts of the page's entries in its order: each thread's (thread_posts), those of a thread of
// one save as its row holds them, and `merged` the strings the others are made into.
std::vector<const std::string*> shown_posts(const std::vector<catalogue_row>& rows,
                                            const std::vector<thread_entry>& threads,
                                            std::deque<std::string>& merged) {
  std::vector<const std::string*> shown;
  shown.reserve(threads.size());
  for (const std::size_t entry : page_order(rows, threads)) {
    const thread_entry& thread = threads[entry];
    if (thread.saves.size() == 1) {
      shown.push_back(&rows[thread.saves.front()].posts);
    } else {
      shown.push_back(&merged.emplace_back(thread_posts(rows, thread)));
    }
  }
  return shown;
}

// Where each chunk begins among `shown`: a chunk ends after the entry that takes it past
// k_text_chunk_bytes. None when no entry has a post.
std::vector<std::size_t> chunk_starts(const std::vector<const std::string*>& shown) {
  bool any = false;
  for (const std::string* posts : shown) any = any || !posts->empty();
  if (!any) return {};
  std::vector<std::size_t> starts;
  std::size_t size = 0;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    if (starts.empty() || size >= k_text_chunk_bytes) {
      starts.push_back(i);
      size = 0;
    }
    size += 1 + shown[i]->size();  // the entry's separator and its posts
  }
  return starts;
}

// Chunk `n` (from 0) of those that begin at `starts`.
text_chunk chunk_at(const std::vector<const std::string*>& shown,
                    const std::vector<std::size_t>& starts, std::size_t n,
                    const std::string& nonce) {
  const std::size_t end = n + 1 < starts.size() ? starts[n + 1] : shown.size();
  std::string text = "catalogue_text(\"" + nonce + "\"," + std::to_string(n + 1) + "," +
                     std::to_string(starts.size()) + "," + std::to_string(starts[n]) + "," +
                     std::to_string(end - starts[n]) + ",function(){/*";
  for (std::size_t i = starts[n]; i < end; ++i) {
    text += k_entry_separator;
    text += *shown[i];
  }
  text += "*/});\r\n";
  return {.name = chunk_name(nonce, n + 1), .bytes = as_utf16le(text)};
}

}  // namespace

std::vector<text_chunk> text_chunks(const std::vector<catalogue_row>& rows,
                                    const std::vector<thread_entry>& threads,
                                    const std::string& nonce) {
  std::deque<std::string> merged;
  const std::vector<const std::string*> shown = shown_posts(rows, threads, merged);
  const std::vector<std::size_t> starts = chunk_starts(shown);
  std::vector<text_chunk> chunks;
  for (std::size_t n = 0; n < starts.size(); ++n) {
    chunks.push_back(chunk_at(shown, starts, n, nonce));
  }
  return chunks;
}

bool write_text_chunks(const std::vector<catalogue_row>& rows,
                       const std::vector<thread_entry>& threads, const std::string& nonce,
                       failure* failed) {
  std::deque<std::string> merged;
  const std::vector<const std::string*> shown = shown_posts(rows, threads, merged);
  const std::vector<std::size_t> starts = chunk_starts(shown);
  if (starts.empty()) return true;
  for (const char* folder : {"cat", k_text_folder}) {
    int error_number = 0;
    if (!make_folder(folder, &error_number)) {
      *failed = {"make_folder", error_number, folder};
      return false;
    }
  }
  // The chunks made on four of the pool's workers at the most, one chunk each, and written in
  // order on this thread, each let go once written: the text is held once, with the rows, and
  // beside it a few chunks of 12 MB at the most (their text, then its UTF-16). Four keep the
  // writing busy; eight were a tenth quicker for a quarter more memory at the peak.
  pool_limits limits;
  limits.workers = std::min(limits.workers, 4U);
  // A pool without workers (under a memory limit) still takes its chunks through one slot.
  limits.slots = std::max(limits.workers, 1U);
  std::vector<text_chunk> slots(limits.slots);
  const pool_work make = [&](std::size_t n, std::size_t slot) {
    slots[slot] = chunk_at(shown, starts, n, nonce);
    return true;
  };
  const pool_take write = [&](std::size_t n, std::size_t slot, bool made) {
    if (!made) slots[slot] = chunk_at(shown, starts, n, nonce);
    const text_chunk chunk = std::move(slots[slot]);
    slots[slot] = {};
    int error_number = 0;
    const create_outcome outcome = create_atomically(chunk.name, chunk.bytes, &error_number);
    if (outcome != create_outcome::created) {
      // A name of 128 random bits is never taken but by a file made to take it.
      *failed = {"create_atomically", error_number, chunk.name};
      return false;
    }
    return true;
  };
  return work_in_order(starts.size(), limits, make, write);
}

void remove_other_text_sets(const std::string& nonce) {
  std::vector<std::string> names;
  if (!list_folder(k_text_folder, &names)) return;
  for (const std::string& name : names) {
    if (is_text_chunk_name(name) && !name.starts_with(nonce)) {
      remove_file(std::string(k_text_folder) + "/" + name);
    }
  }
}
