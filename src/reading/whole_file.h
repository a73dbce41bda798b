// Reading a whole file into memory: the catalogue's row files, head.htm and tail.htm and
// thumbnails. Through the platform layer, which opens regular files only.
#ifndef MORIVANE_READING_WHOLE_FILE_H_
#define MORIVANE_READING_WHOLE_FILE_H_

#include <cstdint>
#include <string>

#include "common/failure.h"

enum class read_outcome { read, cannot_open, too_long, failed };

// The file's bytes into `bytes`. cannot_open when it is missing, not a regular file or may not be
// read; too_long, without reading it, when it holds more than `limit` bytes; failed on a read
// error. Every outcome but read fills `failed`, when given.
read_outcome read_whole_file(const std::string& name, std::uint64_t limit, std::string* bytes,
                             failure* failed = nullptr);

#endif  // MORIVANE_READING_WHOLE_FILE_H_
