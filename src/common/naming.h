// Output naming: splitting a name at its last dot, and choosing a name no directory entry has yet,
// so that no existing file is ever overwritten.
#ifndef MORIVANE_COMMON_NAMING_H_
#define MORIVANE_COMMON_NAMING_H_

#include <cstdio>
#include <string>
#include <string_view>

#include "common/failure.h"

struct name_parts {
  std::string base;       // the bytes before the last dot
  std::string extension;  // the bytes after it
  bool has_dot;
};

name_parts split_file_name(const std::string& name);

// The numbered candidate of a name: base_0001.ext, base_0002.ext, ... (five digits from 10000 on),
// its base shortened where the number would make the name longer than the system allows.
std::string numbered_name(const name_parts& parts, int counter);

// Turns `name` into the first free name of its sequence: the name itself when free, otherwise the
// numbered candidates from `counter` on. `counter` is left at the next number to try.
void make_unique_name(std::string& name, const name_parts& parts, int& counter);

// Creates a new file under the first free name of `name`'s sequence and sets `name` to it. A name
// that appears between the existence test and the creation is skipped like any taken name. Any
// other failure gives no file, and `failed` says which name could not be created, and why.
std::FILE* create_unique_file(std::string& name, failure* failed);

// Stores `bytes` as a new file under the first free name of `name`'s sequence, which only ever
// holds them whole (create_atomically), and sets `name` to it; otherwise as create_unique_file,
// false with `failed` set.
bool store_unique_file(std::string& name, std::string_view bytes, failure* failed);

#endif  // MORIVANE_COMMON_NAMING_H_
