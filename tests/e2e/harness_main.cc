// The main() of every end-to-end test binary, which reads the harness's arguments, and the one test
// that runs a case of a table; each binary gives it its tables with MORIVANE_E2E_CASES.
#include "harness.h"

namespace harness {

TEST_P(e2e, run) { run_case(GetParam()); }

// The load tests have no table.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(e2e);

}  // namespace harness

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  harness::parse_arguments(argc, argv);
  return RUN_ALL_TESTS();
}
