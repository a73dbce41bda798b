// A failure as a value. A function that works on files and can fail returns false (or no file) and
// fills one of these; it goes up, unchanged, to the program's main, which alone chooses the message
// and stops the run. No function below main stops the process, but for a failed allocation.
#ifndef MORIVANE_COMMON_FAILURE_H_
#define MORIVANE_COMMON_FAILURE_H_

#include <string>

struct failure {
  // The function that failed: one of the platform layer's ("create_atomically",
  // "open_for_reading"), or the C library's on a stream ("fwrite"), or the program's own check
  // ("read_whole_file": too long).
  const char* call = "";
  // What the system reported there (see platform.h): errno on POSIX, a system error code on
  // Windows; 0 when the system reported nothing, as for the program's own checks.
  int error_number = 0;
  // The file or folder the call was working on.
  std::string path;
};

#endif  // MORIVANE_COMMON_FAILURE_H_
