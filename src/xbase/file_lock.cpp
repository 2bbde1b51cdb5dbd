/*
 * Builds the byte-range locks on fcntl's open-file-description commands. Every request goes
 * through set_lock(), which reports a conflict as false and throws for other failures; the retry
 * loop and HeldByte add two ways of waiting, by polling and by blocking in the kernel.
 */
#include "xbase/file_lock.h"

#include <cerrno>
#include <chrono>
#include <thread>

#include <fcntl.h>

#include "xbase/error.h"

namespace xbase::detail {

namespace {

bool set_lock(int fd, short type, std::int64_t start, std::int64_t length, bool wait = false) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(start);
  fl.l_len = static_cast<off_t>(length);
  // The open-file-description commands require a zero pid and fail with EINVAL otherwise.
  fl.l_pid = 0;
  while (fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) == -1) {
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EACCES) return false;
    throw Error(condition::access_denied, "File access is denied.");
  }
  return true;
}

}  // namespace

bool try_lock(int fd, std::int64_t start, std::int64_t length, LockKind kind) {
  return set_lock(fd, kind == LockKind::read ? F_RDLCK : F_WRLCK, start, length);
}

void unlock(int fd, std::int64_t start, std::int64_t length) {
  set_lock(fd, F_UNLCK, start, length);
}

bool lock_with_retries(int fd, std::int64_t start, std::int64_t length, LockKind kind, int retries,
                       int pause_ms) {
  for (int attempt = 0;; ++attempt) {
    if (try_lock(fd, start, length, kind)) return true;
    // With retries at 2, attempts 0, 1 and 2 are made and then false is returned; a negative count
    // never gets here.
    if (retries >= 0 && attempt >= retries) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms));
  }
}

HeldByte::HeldByte(int fd, std::int64_t at, LockKind kind) : fd_(fd), at_(at) {
  set_lock(fd, kind == LockKind::read ? F_RDLCK : F_WRLCK, at, 1, true);
}

HeldByte::~HeldByte() {
  try {
    unlock(fd_, at_, 1);
  } catch (...) {  // the descriptor's close releases it in any case
  }
}

}  // namespace xbase::detail
