// What a catalogue entry shows of its thread beyond the row: who the thread is (its board, the
// board's own name, its number), the number of replies, whether the opening file is a video, when
// the page was saved, and the thread's state as the page itself says it (about to expire, at its
// reply limit, gone; posts deleted). Found by matching bytes, as the scanner finds the row's, in
// pages of every layout the boards have used (the old table layout, the current div.thre); what
// is not there is left out, never guessed.
#ifndef MORIVANE_CATALOGUE_ENTRY_DETAILS_H_
#define MORIVANE_CATALOGUE_ENTRY_DETAILS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// What the page says of its thread, beside its posts. One state at the most: gone before full
// before expiring.
enum class thread_state {
  live,      // nothing said
  expiring,  // the page's own note that the thread will soon be gone ("...頃消えます")
  full,  // the page's own note that the thread reached its reply limit ("上限に達しました")
  gone,  // no thread at all: a saved not-found page ("404 File Not Found", "該当記事が...")
};

struct entry_details {
  std::string board;       // board_of_host: "jun/b", or "example.net/b"; printable ASCII, or empty
  std::string board_name;  // the board's own name from the page title, Shift-JIS text as markup
                           // (character references kept), or empty
  std::string thread;      // the thread's number, digits, or empty
  long replies = -1;       // the posts after the first, or -1 when unknown
  bool video = false;      // the opening file is a .webm or an .mp4
  std::optional<std::int64_t> saved;  // the page's modification time, ms since the epoch
  thread_state state = thread_state::live;
  std::string expires;  // the time the expiry note gives ("20:59"), printable ASCII, or empty
  long deleted = -1;    // the posts shown as deleted, or -1 when unknown
};

struct thread_address {
  std::string board;
  std::string thread;
};

// How the catalogue names a board, from the host of an address and the board's folder in it. The
// boards live on board servers, each a name of its own before the site's (may.2chan.net): such a
// host gives "<board server>/<board>" ("may/b"), the server's name without the site's, so that a
// board is one name whichever of the site's names a page was saved from. A host that is no such
// name, one of fewer than three labels, one that begins "www.", an address in digits or in
// brackets, gives the board as the page names it, "<host>/<board>" ("example.net/b"). A port is
// no part of a board server's name.
std::string board_of_host(std::string_view host, std::string_view folder);

// The board and thread of an absolute http(s) address of a thread page,
// http(s)://host/.../folder/res/digits.htm (or .html), query and fragment aside.
std::optional<thread_address> address_of_thread(std::string_view url);

// The board of an absolute http(s) address of a thread's file, http(s)://host/.../folder/src/name.
// An image server keeps the board server in the path before the board's folder
// (//jan.2chan.net/jun/b/src/...): where the host is a board server's kind of name and the path
// has a folder before the board's, that folder is the board server (jun/b), never the image
// server's name; otherwise the host gives it as for a thread's address.
std::optional<std::string> board_of_file(std::string_view url);

// Who the thread is, each of the board and the thread's number from the first of these that gives
// it: the browser's "saved from url" comment, a <link rel="canonical" href=...>, a single-file
// save's "url:" comment, the archive's `location` (its Snapshot-Content-Location, else its HTML
// part's Content-Location; empty for a page), each only when it is a thread's address; then the
// page's own links to a thread's page (an absolute one gives the board too, a relative one the
// number alone) and the reply form's hidden resto field; then the board alone from the link of the
// opening file, the one named by `image_name` (13 digits and a dot), which also tells whether it is
// a video; and last the opening post's number, the last "No." and digits. Looked for in `head`, the
// page up to its first BLOCKQUOTE. The board's own name is from the page title
// (board_name_in_title), in Shift-JIS or, when `utf8`, in UTF-8.
void find_address(std::string_view head, std::string_view image_name, std::string_view location,
                  bool utf8, entry_details* details);

// The board's own name in a page's title, "<first words> - <board name>＠<site name>" or, as the
// older pages have it, "<board name>＠<site name>" (the ＠ full width): the words before the last
// ＠ and after the last " - " before it, spaces at their ends aside, as Shift-JIS markup (a UTF-8
// title's characters in their Shift-JIS form, or as references where they have none). Empty where
// the title has no ＠ or nothing before it.
std::string board_name_in_title(std::string_view title, bool utf8);

// What the page says of its posts: the replies (the posts after the first, one <blockquote>
// each; -1 when it has none); the posts shown as deleted, once each: the post in a <table> of the
// class "deleted" (the first comment after that tag) and one whose comment says
// "...によって削除されました"; and the thread's state from the notes outside every comment: `gone`
// for a page without a post that says "404 File Not Found" or "該当記事がみつかりません"; `full`
// for "上限" and "に達しました" within one run of text ("上限に達しました", "レス上限1000に達しま
// した"); `expiring` for <span class="cntd">...頃消えます</span>, whose text before 頃 is the time,
// or for "もうすぐ消えます" ("このスレは古いので、もうすぐ消えます。"). A reply count alone never
// makes a thread full: the limit is each board's own and the page does not say it. The phrases in
// Shift-JIS, or in UTF-8 when `utf8`. Each phrase is searched for once over the whole page, and
// each place it stands is placed among the comments: a time in proportion to the page's size.
struct post_facts {
  long replies = -1;
  long deleted = 0;
  thread_state state = thread_state::live;
  std::string expires;
};
post_facts read_posts(std::string_view page, bool utf8);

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
