// The pieces a page is read in until its scan is final: the reader takes them in this order,
// and the scanner's tests cut pages where they end, since `is_final` is what lets the reader stop.
// And the pieces an archive (a page saved as one MHTML file) is read in, by the tool and by the
// catalogue alike.
#ifndef MORIVANE_SCANNER_READ_PIECES_H_
#define MORIVANE_SCANNER_READ_PIECES_H_

#include <algorithm>
#include <cstdint>

// The first piece read of a page: most thread pages are smaller, and their anchors lie well
// inside it. Each further piece makes what was read four times larger, so a page read to its end
// is scanned about 1.3 times over.
inline constexpr std::uint64_t k_first_piece = std::uint64_t{64} << 10;
inline constexpr std::uint64_t k_piece_growth = 4;

// Where the next piece of a page of `size` bytes ends, `have` bytes of it read.
constexpr std::uint64_t next_piece_end(std::uint64_t have, std::uint64_t size) {
  return std::min(size, std::max(k_first_piece, have * k_piece_growth));
}

// An archive's index takes each piece as it comes and never goes back, so its pieces need not
// grow with what was read: they double from the first piece's size, to read little more than a
// small archive or an HTML part near the start, up to this size, and stay there. Each goes into
// one buffer of this size, where the one before it went.
inline constexpr std::uint64_t k_largest_archive_piece = std::uint64_t{256} << 10;

// Where the next piece of an archive of `size` bytes ends, `have` bytes of it read.
constexpr std::uint64_t next_archive_piece_end(std::uint64_t have, std::uint64_t size) {
  const std::uint64_t piece = std::clamp(have, k_first_piece, k_largest_archive_piece);
  return std::min(size, have + piece);
}

#endif  // MORIVANE_SCANNER_READ_PIECES_H_
