// What a catalogue entry shows of its thread beyond the row: the board and thread number from the
// page's address, the number of replies, whether the opening file is a video, and when the page
// was saved. Found by matching bytes, as the scanner finds the row's, in pages of every layout the
// boards have used (the old table layout, the current div.thre); what is not there is left out,
// never guessed.
#ifndef MORIVANE_CATALOGUE_ENTRY_DETAILS_H_
#define MORIVANE_CATALOGUE_ENTRY_DETAILS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct entry_details {
  std::string board;                  // "host/folder" (may.2chan.net/b), printable ASCII, or empty
  std::string thread;                 // the thread's number, digits, or empty
  long replies = -1;                  // the posts after the first, or -1 when unknown
  bool video = false;                 // the opening file is a .webm or an .mp4
  std::optional<std::int64_t> saved;  // the page's modification time, ms since the epoch
};

struct thread_address {
  std::string board;
  std::string thread;
};

// The board and thread of an absolute http(s) address of a thread page,
// http(s)://host/.../folder/res/digits.htm (or .html), query and fragment aside.
std::optional<thread_address> address_of_thread(std::string_view url);

// The board of an absolute http(s) address of a thread's file, http(s)://host/.../folder/src/name.
std::optional<std::string> board_of_file(std::string_view url);

// The page's address, first found first: the browser's "saved from url" comment, a
// <link rel="canonical" href=...>, a single-file save's "url:" comment; each only when it is a
// thread's address. Without one, the board alone from the link of the opening file, the one named
// by `image_name` (13 digits and a dot), which also tells whether it is a video. Looked for in
// `head`, the page up to its first BLOCKQUOTE.
void find_address(std::string_view head, std::string_view image_name, entry_details* details);

// The posts of the page after the first, one <blockquote> each; -1 when it has none.
long count_replies(std::string_view page);

// The page's bytes before its first BLOCKQUOTE (any letter case), where its address and its opening
// file are: all of them when it has none.
std::string_view before_first_comment(std::string_view page);

// The thumbnail the opening post shows: the first <img> inside a link (<a href>) to the opening
// file, the one named by `image_name` (13 digits, which the link's address holds followed by a
// dot), in `head`, the whole tag; nullopt when no link to the opening file holds an image.
std::optional<std::string_view> opening_thumbnail_tag(std::string_view head,
                                                      std::string_view image_name);

// Its address: the src of that <img>, with &amp; read as "&". nullopt when it has no src, or an
// empty one.
std::optional<std::string> opening_thumbnail_src(std::string_view head,
                                                 std::string_view image_name);

#endif  // MORIVANE_CATALOGUE_ENTRY_DETAILS_H_
