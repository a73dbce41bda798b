// The catalogue's thumbnails: cat/<image name>c.jpg for every row, taken from inside a page saved
// as one file (an MHTML part, a data: URI) or copied from where a browser's complete save or an
// archiver keeps the board's thumbnail, and the placeholder cat/c.jpg for rows without an image
// name or whose thumbnail is nowhere, so that the page shows no broken image. A thumbnail already
// in cat/ is never replaced, unless it is one a killed run left cut short.
#ifndef MORIVANE_CATALOGUE_THUMBNAILS_H_
#define MORIVANE_CATALOGUE_THUMBNAILS_H_

#include <string>
#include <string_view>
#include <vector>

#include "catalogue/rows.h"
#include "catalogue/threads.h"
#include "common/failure.h"

// The folder the thumbnails go in; a failure with this path is the folder's own.
inline constexpr char k_cat_folder[] = "cat";

// Thumbnail files, each counted once however many rows show it: those this run wrote to cat/, and
// those it found there already.
struct thumbnail_counts {
  int added = 0;
  int already_there = 0;
  std::vector<std::string> not_found;  // the pages whose thumbnail is nowhere, by name
};

// True for the bytes of a whole JPEG file: they begin as every JPEG file does (FF D8 FF) and end
// with its end marker (FF D9), so that a file cut short is none, and shows no broken image.
bool is_whole_jpeg(std::string_view bytes);

// The places a page's thumbnail N is looked for, first first: htm/<page base>_files/Ns.jpg (a
// browser's complete save) and htm/thumb/Ns.jpg (an archiver's); for a page in a folder below htm/
// ("jun/b/123.htm") the same in its own folder, and its thumbs/Ns.jpg (a thread saver's) last.
std::vector<std::string> thumbnail_sources(const std::string& page, std::string_view image_name);

// Whether cat/ is there, found or created. What it holds is the run's listing of it
// (common/listing.h) and what the run has written there, or found taken, since.
struct cat_folder {
  bool made = false;
};

// cat/ as it is listed now, the run's one listing of it; none yet when it cannot be listed.
cat_folder listed_cat_folder();

// True when cat/ has no thumbnail for the image name.
bool thumbnail_wanted(std::string_view image_name);

// False only when cat/ holds a whole thumbnail for the image name, which thumbnail_wanted then
// never asks for. Asked from the system, not the run's listing, so that it may be asked on any
// thread while the run goes on; it reads, and changes nothing.
bool thumbnail_maybe_wanted(std::string_view image_name);

// Stores the thumbnail a page carries inside it as cat/Nc.jpg, under the rules a copied one
// follows: only a whole JPEG, to a new file, never replacing one. `stored` says whether this run
// wrote it. False, with `failed` set, when the thumbnail or the folder cannot be written.
bool store_embedded_thumbnail(cat_folder& cat, const std::string& image_name,
                              std::string_view bytes, bool* stored, failure* failed);

// Sees that cat/ holds a thumbnail for every thread's entry (`threads`, group_saves' of `rows`),
// the image of the save it shows: a save whose page's own thumbnail of that image was stored as it
// was read has it; for the others copies the first source that is a whole JPEG, of the saves of the
// thread that show that image, the shown one first, byte for byte, to a new file, creating cat/
// when needed; marks the shown saves whose thumbnail is not found to show the placeholder, and
// writes that once. False, with `failed` set, as soon as a thumbnail or the folder cannot be
// written.
bool add_thumbnails(std::vector<catalogue_row>& rows, const std::vector<thread_entry>& threads,
                    cat_folder& cat, thumbnail_counts* counts, failure* failed);

#endif  // MORIVANE_CATALOGUE_THUMBNAILS_H_
