// The pending write. Its state is kept in fixed storage, since an interrupt's handler may call
// nothing that allocates, and taken through one atomic flag: set after the rest is stored, and
// exchanged for false by whoever writes the bytes. On POSIX the handler runs on the main thread,
// between any two of its instructions; on Windows on a thread of its own, and only while the main
// thread is outside file work (hold_interrupts), so the two never write the bytes both.
#include "common/pending_write.h"

#include <atomic>
#include <cstring>

#include "platform/platform.h"

namespace {

char g_bytes[64];
std::size_t g_size = 0;
std::intptr_t g_file = -1;
std::uint64_t g_at = 0;
std::atomic<bool> g_is_pending{false};
// A signal handler may use only an atomic that needs no lock.
static_assert(std::atomic<bool>::is_always_lock_free);

}  // namespace

bool set_pending_write(std::FILE* file, std::uint64_t size, std::string_view bytes) {
  if (bytes.size() > sizeof g_bytes) return false;
  // The handler may finish the write whenever the main thread is not at file work: setting it is.
  hold_interrupts();
  g_is_pending = false;
  const std::intptr_t system = system_file(file);
  std::memcpy(g_bytes, bytes.data(), bytes.size());
  g_size = bytes.size();
  g_file = system;
  g_at = size;
  g_is_pending = system != -1;
  release_interrupts();
  return system != -1;
}

void drop_pending_write() { g_is_pending = false; }

// The size test makes this safe at any point of the main thread: if the write that carries the
// pending bytes in the normal way has been made already, the file is longer and nothing is added.
void finish_pending_write() {
  if (!g_is_pending.exchange(false)) return;
  append_at_size(g_file, g_at, std::string_view(g_bytes, g_size));
}
