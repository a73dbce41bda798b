// The run's processing log.
#include "conversion/run_log.h"

#include "conversion/conversion_texts.h"
#include "conversion/fatal.h"
#include "conversion/naming.h"
#include "conversion/text_output.h"
#include "platform/platform.h"

run_log open_run_log() {
  run_log log;
  log.name = "log.csv";
  log.file = create_unique_file(log.name, k_log_failed);
  std::setvbuf(log.file, nullptr, _IONBF, 0);
  append_to_log(log, to_crlf(k_log_header));
  return log;
}

void append_to_log(run_log& log, std::string_view bytes) {
  if (std::fwrite(bytes.data(), 1, bytes.size(), log.file) != bytes.size() ||
      std::fflush(log.file) != 0) {
    // A partly written piece may be on disk: the log goes back to its last whole name or record.
    (void)cut_file(log.file, log.end);
    fatal_stop(k_log_failed);
  }
  log.end += bytes.size();
}

void close_run_log(run_log& log) {
  const bool closed = std::fclose(log.file) == 0;
  log.file = nullptr;
  if (!closed) fatal_stop(k_log_failed);
}
