// Turns a test case's description into a GoogleTest name: every byte that is not a letter or a
// digit becomes an underscore.
#ifndef MORIVANE_TESTS_CASE_NAME_H_
#define MORIVANE_TESTS_CASE_NAME_H_

#include <cctype>
#include <string>

inline std::string case_name(std::string what) {
  for (char& ch : what) {
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  }
  return what;
}

#endif  // MORIVANE_TESTS_CASE_NAME_H_
