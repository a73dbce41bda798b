// The run's processing log.
#include "conversion/run_log.h"

#include "common/naming.h"
#include "common/pending_write.h"
#include "common/text_output.h"
#include "conversion/conversion_texts.h"
#include "platform/platform.h"

bool open_run_log(run_log& log, failure* failed) {
  log.name = "log.csv";
  log.file = create_unique_file(log.name, failed);
  if (log.file == nullptr) return false;
  std::setvbuf(log.file, nullptr, _IONBF, 0);
  return append_to_log(log, to_crlf(k_log_header), failed);
}

bool append_to_log(run_log& log, std::string_view bytes, failure* failed) {
  // The pending bytes and the new ones go out as one piece, joined in the pending bytes' own
  // string, whose capacity serves every page.
  const std::size_t pending = log.pending.size();
  std::string& piece = log.pending;
  piece += bytes;
  // An interrupt waits for the piece to be in the log, or cut back off.
  hold_interrupts();
  const std::size_t written = std::fwrite(piece.data(), 1, piece.size(), log.file);
  const char* failed_call = nullptr;
  if (written != piece.size()) {
    failed_call = "fwrite";
  } else if (std::fflush(log.file) != 0) {
    failed_call = "fflush";
  }
  if (failed_call != nullptr) {
    *failed = {failed_call, stream_error_number(), log.name};
    // A partly written piece may be on disk: the log goes back to its last whole name or record.
    // The pending part stays when it went out whole; when it did not (a system that writes all of a
    // piece or nothing), it is written again on its own, as it would have been without the join.
    drop_pending_write();
    const std::uint64_t keep = log.end + (written >= pending ? pending : 0);
    if (cut_file(log.file, keep) && written < pending &&
        std::fseek(log.file, static_cast<long>(keep), SEEK_SET) == 0 &&
        (std::fwrite(piece.data(), 1, pending, log.file) != pending ||
         std::fflush(log.file) != 0)) {
      (void)cut_file(log.file, keep);
    }
    release_interrupts();
    return false;
  }
  drop_pending_write();
  release_interrupts();
  log.end += piece.size();
  piece.clear();
  return true;
}

bool append_pending(run_log& log, std::string_view bytes, failure* failed) {
  if (!log.pending.empty() || !set_pending_write(log.file, log.end, bytes)) {
    return append_to_log(log, bytes, failed);
  }
  log.pending = bytes;
  return true;
}

bool close_run_log(run_log& log, failure* failed) {
  if (!log.pending.empty() && !append_to_log(log, "", failed)) return false;
  const bool closed = std::fclose(log.file) == 0;
  log.file = nullptr;
  if (!closed) *failed = {"fclose", stream_error_number(), log.name};
  return closed;
}
