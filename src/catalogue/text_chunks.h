// The search's text beside the catalogue page: the posts of every entry in script files of a few
// megabytes, cat/text/<nonce>-0001.js and on, which the page loads only when a search is made.
// A file: page can neither fetch nor read a file, and a policy that named its scripts by hash
// would need integrity checks a file: page cannot pass, so the page's policy admits them by a
// nonce made fresh at each write, which nothing written before the run (a saved page among them)
// can know. A set is complete before the page that names it replaces the last one, and the other
// sets go only after that: a run that stops anywhere leaves the page it had with its own set.
#ifndef MORIVANE_CATALOGUE_TEXT_CHUNKS_H_
#define MORIVANE_CATALOGUE_TEXT_CHUNKS_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/rows.h"
#include "catalogue/threads.h"
#include "common/failure.h"

inline constexpr char k_text_folder[] = "cat/text";

// A chunk is ended after the entry that takes it past this size.
inline constexpr std::size_t k_text_chunk_bytes = std::size_t{4} * 1024 * 1024;

// The nonce's length: 32 hexadecimal digits, 128 bits from the system's source of randomness.
inline constexpr std::size_t k_nonce_length = 32;

// A fresh nonce into `nonce`; false when the system gives no randomness.
bool fresh_nonce(std::string* nonce);

// `head` with 'nonce-<nonce>' first in its policy's script-src: after the first "script-src " it
// holds; a head without one (a head.htm of the user's own, without the policy) as it is.
std::string head_with_nonce(const std::string& head, const std::string& nonce);

// `text` without the nonces in it ("'nonce-" and 32 hexadecimal digits and "' "), so that two
// writes of one page compare equal.
std::string without_nonce(std::string_view text);

// True for the name of a chunk of any set: 32 lower-case hexadecimal digits, "-", four digits or
// more, ".js".
bool is_text_chunk_name(std::string_view name);

struct text_chunk {
  std::string name;  // cat/text/<nonce>-0001.js
  std::string bytes;
};

// The chunks of the posts of the page's entries, `threads` of `rows` as catalogue_bytes writes
// them (page_order), none when no entry has a post. An entry's posts are those of the save it
// shows, the first of its saves, then those of its other saves that the shown one lacks (known by
// their numbers: posts deleted before the later save). Each chunk is one call,
// catalogue_text("<nonce>", chunk, chunks, first, entries, function(){/*...*/}), of the chunk's
// number (from 1), how many the set has, the page's index (from 0) of its first entry, how many
// entries it holds, and a function whose comment holds each entry's posts (posts_string), each
// after k_entry_separator. A script's comment is read far quicker than a string of the same
// text, and the page has it from the function's source, which the browser keeps anyway. The
// bytes are UTF-16, little-endian, after a byte order mark that tells the browser so.
std::vector<text_chunk> text_chunks(const std::vector<catalogue_row>& rows,
                                    const std::vector<thread_entry>& threads,
                                    const std::string& nonce);

// Writes the chunks text_chunks makes of `rows` and `threads`, one made at a time, each as a new
// file that exists only whole (create_atomically), cat/ and cat/text made where needed; nothing
// when there are none. False, with `failed` set, when one cannot be written; those written before
// it stay, another set's, which no page names and the next run removes.
bool write_text_chunks(const std::vector<catalogue_row>& rows,
                       const std::vector<thread_entry>& threads, const std::string& nonce,
                       failure* failed);

// Removes the files of cat/text that are chunks of another set than `nonce`'s: the set the page
// named before, and any a stopped run left.
void remove_other_text_sets(const std::string& nonce);

#endif  // MORIVANE_CATALOGUE_TEXT_CHUNKS_H_
