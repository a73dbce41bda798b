// Writes a benchmark corpus: `count` saved pages of one kind into a folder, the same bytes for the
// same key on every run. Page i depends only on the key, the kind and i, so a smaller corpus is
// the first pages of a larger one.
//   make_corpus FOLDER threads|plain|tiny|kit|tree|posts COUNT [KEY]
// threads: thread pages of 20 KB to 300 KB (nine in ten below 60 KB), named 1700000000000.htm on;
// plain: anchor-free pages of 40 KB to 60 KB, named page000000.htm on;
// tiny: thread pages of 200 bytes, named as thread pages, where the cost of a page is all per page;
// kit: tiny pages saved as a browser's complete save leaves them, each with its <name>_files/
// folder holding the thread's thumbnail, <image name>s.jpg (5 KB that begin as a JPEG does), for
// the catalogue benchmark (bench/catalogue_run.sh);
// tree: tiny pages as thread savers and archivers leave them, ten to a folder, in COUNT / 10
// folders below FOLDER, for the folder benchmark (bench/tree_run.sh): the even folders a board's,
// s<k % 10>.example.net/b<k>/<thread>.htm, ten threads with their thumbnails in thumb/; the odd
// ones a thread's, <thread>/<thread>.html and <thread> (1).html to (9), ten saves of one thread,
// each with one reply more than the one before, its thumbnail in thumbs/. Every page tells its
// thread in a "saved from url" comment;
// posts: thread pages of an opening post and 99 replies, for the search's benchmark
// (bench/search_browser.sh).
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "page_maker.h"

namespace {

bool write_file(const std::string& path, const std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

// The parts end to end, in one string.
std::string joined(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (const std::string_view part : parts) out.append(part);
  return out;
}

bool make_folder(const std::string& path) {
  return mkdir(path.c_str(), 0777) == 0 || errno == EEXIST;
}

// A JPEG's first bytes, then noise: 5 KB, as a board's thumbnail.
std::string thumbnail_bytes(std::uint64_t& state) {
  std::string bytes = "\xFF\xD8\xFF\xE0";
  while (bytes.size() < 5000) bytes += static_cast<char>(next_random(state));
  return bytes;
}

// A tiny thread page saved from `address`: its opening image, its comment and `replies` replies.
std::string tree_page(const std::string& address, const std::string& image, std::size_t i,
                      std::size_t replies) {
  std::string page =
      joined({"<!-- saved from url=(0050)", address, " -->\n<html><body><a href=\"src/", image,
              ".jpg\"><img src=\"thumb/", image, "s.jpg\"></a><blockquote>comment ",
              std::to_string(i), "<br></blockquote>"});
  for (std::size_t r = 0; r < replies; ++r) page += "<blockquote>re</blockquote>";
  return page + "</body></html>";
}

int make_tree(const std::string& folder, std::size_t count, std::uint64_t key) {
  std::uint64_t state = key * 0x100000001b3ULL;
  for (std::size_t k = 0; k * 10 < count; ++k) {
    std::vector<std::string> folders;
    std::vector<std::pair<std::string, std::string>> files;  // path, bytes
    if (k % 2 == 0) {
      const std::string server = joined({folder, "/s", std::to_string(k % 10), ".example.net"});
      const std::string board = joined({"b", std::to_string(k)});
      const std::string at = joined({server, "/", board});
      folders = {server, at, joined({at, "/thumb"})};
      for (std::size_t t = 0; t < 10 && k * 10 + t < count; ++t) {
        const std::size_t i = k * 10 + t;
        const std::string thread = std::to_string(100000000 + i);
        const std::string image = std::to_string(1700000000000ULL + i);
        const std::string address = joined(
            {"https://s", std::to_string(k % 10), ".example.net/", board, "/res/", thread, ".htm"});
        files.emplace_back(joined({at, "/", thread, ".htm"}), tree_page(address, image, i, t));
        files.emplace_back(joined({at, "/thumb/", image, "s.jpg"}), thumbnail_bytes(state));
      }
    } else {
      const std::string thread = std::to_string(100000000 + k * 10);
      const std::string image = std::to_string(1700000000000ULL + k * 10);
      const std::string at = joined({folder, "/", thread});
      const std::string address = joined({"https://t.example.net/b/res/", thread, ".htm"});
      folders = {at, joined({at, "/thumbs"})};
      for (std::size_t t = 0; t < 10 && k * 10 + t < count; ++t) {
        const std::string name = t == 0 ? thread : joined({thread, " (", std::to_string(t), ")"});
        files.emplace_back(joined({at, "/", name, ".html"}),
                           tree_page(address, image, k * 10 + t, t));
      }
      files.emplace_back(joined({at, "/thumbs/", image, "s.jpg"}), thumbnail_bytes(state));
    }
    for (const std::string& made : folders) {
      if (!make_folder(made)) {
        std::fprintf(stderr, "make_corpus: cannot make %s: %s\n", made.c_str(),
                     std::strerror(errno));
        return 1;
      }
    }
    for (const auto& [path, bytes] : files) {
      if (!write_file(path, bytes)) {
        std::fprintf(stderr, "make_corpus: cannot write %s: %s\n", path.c_str(),
                     std::strerror(errno));
        return 1;
      }
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || argc > 5 ||
      (std::strcmp(argv[2], "threads") != 0 && std::strcmp(argv[2], "plain") != 0 &&
       std::strcmp(argv[2], "tiny") != 0 && std::strcmp(argv[2], "kit") != 0 &&
       std::strcmp(argv[2], "tree") != 0 && std::strcmp(argv[2], "posts") != 0)) {
    std::fprintf(stderr,
                 "usage: make_corpus FOLDER threads|plain|tiny|kit|tree|posts COUNT [KEY]\n");
    return 2;
  }
  const std::string folder = argv[1];
  if (std::strcmp(argv[2], "tree") == 0) {
    return make_tree(folder, std::strtoull(argv[3], nullptr, 10),
                     argc == 5 ? std::strtoull(argv[4], nullptr, 10) : 7);
  }
  const bool kit = std::strcmp(argv[2], "kit") == 0;
  const bool tiny = kit || std::strcmp(argv[2], "tiny") == 0;
  std::string thumbnail;
  const bool posts = std::strcmp(argv[2], "posts") == 0;
  const bool threads = tiny || posts || std::strcmp(argv[2], "threads") == 0;
  const std::size_t count = std::strtoull(argv[3], nullptr, 10);
  const std::uint64_t key = argc == 5 ? std::strtoull(argv[4], nullptr, 10) : 7;

  for (std::size_t i = 0; i < count; ++i) {
    std::uint64_t state = key * 0x100000001b3ULL + i * 2 + (threads ? 1 : 0);
    const std::uint64_t page_key = next_random(state);
    std::string name;
    std::string page;
    if (threads) {
      const std::size_t size = random_below(state, 10) != 0 ? 20000 + random_below(state, 40000)
                                                            : 60000 + random_below(state, 240000);
      name = std::to_string(1700000000000ULL + i) + ".htm";
      if (tiny) {
        // An image link and an opening comment, padded to 200 bytes.
        const std::string image = std::to_string(1700000000000ULL + page_key % 100000000000ULL);
        page = "<html><body><a href=\"src/";
        page += image;
        page += ".jpg\"><img src=\"thumb/";
        page += image;
        page += "s.jpg\"></a><blockquote>comment ";
        page += std::to_string(i);
        page += "<br></blockquote>";
        page.resize(200 - 14, ' ');
        page += "</body></html>";
        if (kit) {
          std::string files = folder;
          files += '/';
          files.append(name, 0, name.size() - 4);
          files += "_files";
          std::string thumbnail_path = files;
          thumbnail_path += '/';
          thumbnail_path += image;
          thumbnail_path += "s.jpg";
          thumbnail = "\xFF\xD8\xFF\xE0";
          while (thumbnail.size() < 4998) thumbnail += static_cast<char>(next_random(state));
          thumbnail += "\xFF\xD9";
          if ((mkdir(files.c_str(), 0777) != 0 && errno != EEXIST) ||
              !write_file(thumbnail_path, thumbnail)) {
            std::fprintf(stderr, "make_corpus: cannot write %s: %s\n", files.c_str(),
                         std::strerror(errno));
            return 1;
          }
        }
      } else {
        page = make_thread_page(page_key, size, posts ? 99 : 0);
      }
    } else {
      char plain_name[32];
      std::snprintf(plain_name, sizeof plain_name, "page%06zu.htm", i);
      name = plain_name;
      page = make_plain_page(page_key, 40000 + random_below(state, 20000));
      // The whole point of these pages is that the scanner reads them to the end.
      if (has_anchor(page)) {
        std::fprintf(stderr, "make_corpus: %s has an anchor\n", name.c_str());
        return 1;
      }
    }
    std::string path = folder;
    path += '/';
    path += name;
    if (!write_file(path, page)) {
      std::fprintf(stderr, "make_corpus: cannot write %s/%s: %s\n", folder.c_str(), name.c_str(),
                   std::strerror(errno));
      return 1;
    }
  }
  return 0;
}
