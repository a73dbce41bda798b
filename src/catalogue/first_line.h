// The first line as the catalogue page shows it. A first line is the page's own markup, copied
// into the row as it stands; in the catalogue it goes through an allow-list of the markup first
// lines really carry, so that no line can reach outside its own entry: not by a tag that acts on
// the page (a refresh, a style sheet, a preconnect), nor by one that swallows what follows it
// (a comment, <plaintext>, <xmp>, <textarea>, </table>), with the page's script or without it.
#ifndef MORIVANE_CATALOGUE_FIRST_LINE_H_
#define MORIVANE_CATALOGUE_FIRST_LINE_H_

#include <string>
#include <string_view>

// `line` with every tag but these written as text (its '<' as &lt;): <br>, <b>, <i>, <s>, <u>,
// <font> with only a color, <span> with only a class, <a> with only an http, https or relative
// href, and the closing tags of those that are open. A tag that is allowed but carries other
// attributes keeps only the allowed ones; a tag that meets the rules stands as it was written.
// Tags still open at the line's end are closed there. Text, entities included, stays as it is.
// Works on bytes: Shift-JIS never has '<', '>', quotes or '=' as a trail byte.
std::string first_line_markup(std::string_view line);

#endif  // MORIVANE_CATALOGUE_FIRST_LINE_H_
