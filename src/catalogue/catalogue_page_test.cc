// The catalogue page's failures, against real files in the scratch folder: a head.htm past the
// longest a head may be, and a folder in catalogue.htm's place, which the new page cannot replace;
// and a tail.htm that is not there, which is no failure; and a head.htm in several letter cases.
#include "catalogue/catalogue_page.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#endif

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/listing.h"
#include "common/text_output.h"
#include "platform/platform.h"
#include "scratch_folder.h"

namespace {

namespace fs = std::filesystem;

TEST(page_part, a_part_too_long_is_a_failure_and_one_not_there_the_built_in) {
  enter_scratch_folder();
  std::ofstream("head.htm") << "";
  fs::resize_file("head.htm", std::uint64_t{17} << 20);  // sparse: no bytes are written
  std::string part;
  failure failed;
  EXPECT_FALSE(head_or_tail("head.htm", "built-in\n", &part, &failed));
  EXPECT_STREQ(failed.call, "read_whole_file");
  EXPECT_EQ(failed.error_number, 0);
  EXPECT_EQ(failed.path, "head.htm");
  fs::remove("head.htm");

  EXPECT_TRUE(head_or_tail("no tail.htm", "built-in\n", &part, &failed));
  EXPECT_EQ(part, to_crlf("built-in\n"));
}

#ifndef _WIN32
// Where opening a name does not fold its letter case, of the names that are head.htm in other
// letter cases the first in byte order is the folder's own, whichever the listing gives first.
TEST(page_part, of_names_in_other_letter_cases_the_first_in_byte_order_counts) {
  enter_scratch_folder();
  struct {
    std::vector<std::string> names;  // each file holds its own name
    std::string taken;
  } const cases[] = {
      {{"HEAD.htm", "Head.htm"}, "HEAD.htm"},
      {{"Head.htm", "HEAD.htm"}, "HEAD.htm"},
      {{"head.HTM", "Head.htm", "hEAD.htm"}, "Head.htm"},
  };
  for (const auto& c : cases) {
    // Made after the run's one listing of the folder: noted as a run notes the files it makes.
    for (const std::string& name : c.names) {
      std::ofstream(name) << name;
      note_name(name);
    }
    std::string part;
    failure failed;
    EXPECT_TRUE(head_or_tail("head.htm", "built-in\n", &part, &failed)) << c.taken;
    EXPECT_EQ(part, c.taken) << c.taken;
    for (const std::string& name : c.names) {
      fs::remove(name);
      forget_name(name);
    }
  }
}
#endif

TEST(write_catalogue, a_folder_in_its_place_keeps_it_and_leaves_no_temporary_file) {
  enter_scratch_folder();
  fs::create_directory(k_catalogue_name);
  failure failed;
  EXPECT_FALSE(write_catalogue("page", &failed));
  EXPECT_STREQ(failed.call, "replace_file");
#ifdef _WIN32
  EXPECT_EQ(failed.error_number, ERROR_ACCESS_DENIED);
#else
  EXPECT_EQ(failed.error_number, EISDIR);
#endif
  // The reason the catalogue names, the same on both builds.
  EXPECT_EQ(reason_of(failed.error_number), error_reason::access_denied);
  EXPECT_EQ(failed.path, k_catalogue_name);
  EXPECT_TRUE(fs::is_directory(k_catalogue_name));
  EXPECT_FALSE(fs::exists("catalogue.tmp"));
  fs::remove(k_catalogue_name);
}

}  // namespace
