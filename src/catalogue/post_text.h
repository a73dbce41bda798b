// The text of a thread's posts, which the catalogue page searches: each post's comment (the
// BLOCKQUOTE the boards put it in, in every layout they have used) as a reader sees it, markup
// removed, character references decoded, <br> as a line end, quote lines (">...") kept as text;
// and the post's number and time where the lines before its comment give them. In UTF-8 from a
// Shift-JIS or UTF-8 page alike.
#ifndef MORIVANE_CATALOGUE_POST_TEXT_H_
#define MORIVANE_CATALOGUE_POST_TEXT_H_

#include <string>
#include <string_view>
#include <vector>

struct post_text {
  std::string number;  // "12345", or empty
  std::string time;    // "24/06/10(月)15:13:20" as the page writes it, or empty
  std::string text;
};

// The posts of `page` (UTF-8 when `utf8`, otherwise Shift-JIS), the opening post first. A comment
// still open where the bytes end is taken only when `whole` (the bytes are the whole page).
std::vector<post_text> page_posts(std::string_view page, bool utf8, bool whole);

// A comment's markup (the bytes inside its BLOCKQUOTE) as text, in UTF-8.
std::string comment_text(std::string_view markup, bool utf8);

// The posts as one text, as the search's files carry them inside a script's comment, which a
// browser reads many times quicker than a string: each post's number, time and text,
// k_field_separator between them, k_post_separator between posts; "" for none. The text of a post
// never holds those, nor k_entry_separator (which stands before each entry in a file) or
// k_comment_escape: each is U+FFFD there. Every "*/", which would end the comment, has
// k_comment_escape between its two characters, which the page takes out again.
inline constexpr char k_field_separator = '\x01';
inline constexpr char k_post_separator = '\x02';
inline constexpr char k_comment_escape = '\x03';
inline constexpr char k_entry_separator = '\x04';
std::string posts_string(const std::vector<post_text>& posts);

#endif  // MORIVANE_CATALOGUE_POST_TEXT_H_
