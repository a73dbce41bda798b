// The pending write against a real file: appended by a stop, but not once the normal write has
// carried it, nor after it was dropped, nor twice.
#include "common/pending_write.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "platform/platform.h"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps CR LF as two bytes on Windows too, so the comparison sees exactly what was
// written.
std::string file_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// What the caller does between setting the write and the stop.
enum class then { nothing, write_it_joined, write_other_bytes, drop_it, cut_back };

TEST(pending_write, is_appended_by_a_stop_only_while_the_file_is_as_it_was) {
  struct {
    const char* what;
    then meanwhile;
    const char* after_stop;
  } const cases[] = {
      {"a stop appends it", then::nothing, "name,flags"},
      {"the joined write carried it", then::write_it_joined, "name,flags\r\nnext"},
      {"the file grew otherwise", then::write_other_bytes, "name\r\nnext"},
      {"dropped", then::drop_it, "name"},
      {"the file was cut back", then::cut_back, "na"},
  };
  std::random_device random;
  // The random number keeps runs at the same time apart. The cases share the one path, since "wb"
  // empties the file for each.
  const fs::path path =
      fs::temp_directory_path() / ("morivane-pending-" + std::to_string(random()) + ".csv");
  for (const auto& c : cases) {
    std::FILE* file = std::fopen(path.string().c_str(), "wb");
    ASSERT_NE(file, nullptr) << c.what;
    // Without a buffer each fwrite reaches the file at once. The stop goes by the file's real
    // length, which bytes still held in the stream would not show.
    std::setvbuf(file, nullptr, _IONBF, 0);
    ASSERT_EQ(std::fwrite("name", 1, 4, file), 4U);
    ASSERT_TRUE(set_pending_write(file, 4, ",flags")) << c.what;
    switch (c.meanwhile) {
      case then::nothing:
        break;
      case then::write_it_joined:
        std::fwrite(",flags\r\nnext", 1, 12, file);
        drop_pending_write();
        break;
      // Nothing is dropped here, so the write is still pending at the stop: only the length, 4 + 6
      // = 10 bytes instead of 4, keeps ",flags" out.
      case then::write_other_bytes:
        std::fwrite("\r\nnext", 1, 6, file);
        break;
      case then::drop_it:
        drop_pending_write();
        break;
      // A shorter file counts as changed too: at 2 bytes instead of 4, the pending bytes are not
      // added after "na".
      case then::cut_back:
        ASSERT_TRUE(cut_file(file, 2)) << c.what;
        break;
    }
    finish_pending_write();
    finish_pending_write();  // a second stop finds nothing pending
    std::fclose(file);
    EXPECT_EQ(file_bytes(path), c.after_stop) << c.what;
  }
  fs::remove(path);
}

TEST(pending_write, is_refused_for_more_than_a_few_dozen_bytes) {
  std::random_device random;
  const fs::path path =
      fs::temp_directory_path() / ("morivane-pending-" + std::to_string(random()) + ".csv");
  std::FILE* file = std::fopen(path.string().c_str(), "wb");
  ASSERT_NE(file, nullptr);
  // One byte more than the 64 the fixed storage holds. The refusal comes before anything is
  // stored, so the stop below has nothing to append and the file stays empty.
  EXPECT_FALSE(set_pending_write(file, 0, std::string(65, 'x')));
  finish_pending_write();
  std::fclose(file);
  EXPECT_EQ(file_bytes(path), "");
  fs::remove(path);
}

}  // namespace
