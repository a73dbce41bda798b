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

// The posts as one JSON string, which a script reads far quicker than arrays of strings: each
// post's number, time and text, k_field_separator between them, k_post_separator between posts;
// "" for none. ASCII but for the text's own UTF-8, and fit to stand in a script whatever the posts
// hold (json_string).
inline constexpr char k_field_separator = '\x01';
inline constexpr char k_post_separator = '\x02';
std::string posts_string(const std::vector<post_text>& posts);

// `text` (UTF-8) as a JSON string, quotes included: besides what JSON escapes, < > & U+2028 and
// U+2029 as \u escapes, so that no text can end the script or a string in it.
std::string json_string(std::string_view text);

#endif  // MORIVANE_CATALOGUE_POST_TEXT_H_
