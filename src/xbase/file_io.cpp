/*
 * Thin layer over the POSIX file calls. Opening and creating report failure as an empty Fd with
 * errno left for the caller, while every later operation on a descriptor turns failure into an
 * Error. Reads and writes take explicit offsets, so they neither use nor move the descriptor's
 * file position.
 */
#include "xbase/file_io.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "xbase/error.h"

namespace xbase::detail {

Fd& Fd::operator=(Fd&& other) noexcept {
  if (this != &other) {
    // The descriptor held so far would leak if it were not closed here. On a self-move this would
    // close the very descriptor being kept, hence the test above.
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.release();
  }
  return *this;
}

Fd::~Fd() {
  if (fd_ >= 0) ::close(fd_);
}

Fd open_file(const std::string& native_path, bool writable) {
  return Fd(::open(native_path.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC));
}

Fd create_file(const std::string& native_path, bool truncate) {
  // Without truncation, O_EXCL makes an existing path fail instead of being opened.
  int flags = O_RDWR | O_CREAT | O_CLOEXEC | (truncate ? O_TRUNC : O_EXCL);
  return Fd(::open(native_path.c_str(), flags, 0666));
}

std::size_t read_at(int fd, char* out, std::size_t length, std::uint64_t offset) {
  std::size_t done = 0;
  while (done < length) {
    ssize_t n = ::pread(fd, out + done, length - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      // A signal came before any byte was moved, so the same remainder is asked for again.
      if (errno == EINTR) continue;
      throw Error(condition::read_error, "Error reading file.");
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

void write_at(int fd, const char* data, std::size_t length, std::uint64_t offset) {
  std::size_t done = 0;
  while (done < length) {
    ssize_t n = ::pwrite(fd, data + done, length - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      throw Error(condition::write_error, "Error writing to file.");
    }
    done += static_cast<std::size_t>(n);
  }
}

std::uint64_t file_size(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) throw Error(condition::read_error, "Error reading file.");
  return static_cast<std::uint64_t>(st.st_size);
}

void truncate_file(int fd, std::uint64_t size) {
  if (::ftruncate(fd, static_cast<off_t>(size)) != 0)
    throw Error(condition::write_error, "Error writing to file.");
}

void sync_file(int fd) {
  if (::fsync(fd) != 0) throw Error(condition::write_error, "Error writing to file.");
}

}  // namespace xbase::detail
