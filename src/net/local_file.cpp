#include "net/local_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

#include "net/error.h"

namespace net {
namespace {

Error local_error(const std::string& what) {
  return Error(kLocalFile, what + ": " + std::strerror(errno));
}

std::string random_suffix() {
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::random_device device;
  std::uniform_int_distribution<int> pick(0, 35);
  std::string out;
  for (int i = 0; i < 8; ++i) out += kDigits[pick(device)];
  return out;
}

}  // namespace

SourceFile::SourceFile(const std::string& native_path) {
  fd_ = ::open(native_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) throw local_error("cannot open the local file");
  struct stat info {};
  if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd_);
    fd_ = -1;
    errno = EISDIR;
    throw local_error("not a local file");
  }
  size_ = static_cast<std::uint64_t>(info.st_size);
}

SourceFile::~SourceFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::size_t SourceFile::read(char* buffer, std::size_t capacity) {
  for (;;) {
    ssize_t n = ::read(fd_, buffer, capacity);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) throw local_error("cannot read the local file");
  }
}

PendingFile::PendingFile(std::string target) : target_(std::move(target)) {
  auto slash = target_.rfind('/');
  std::string folder = slash == std::string::npos ? std::string(".") : target_.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? target_ : target_.substr(slash + 1);
  for (int attempt = 0; attempt < 16 && fd_ < 0; ++attempt) {
    temporary_ = folder + "." + name + "." + random_suffix() + ".part";
    fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ < 0 && errno != EEXIST) break;
  }
  if (fd_ < 0) throw local_error("cannot create the local file");
}

PendingFile::~PendingFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

void PendingFile::write(const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd_, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw local_error("cannot write the local file");
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

void PendingFile::set_modified(std::time_t when) {
  timespec times[2] = {{when, 0}, {when, 0}};
  if (::futimens(fd_, times) != 0) throw local_error("cannot date the local file");
}

void PendingFile::finish() {
  int fd = fd_;
  fd_ = -1;
  if (fd >= 0 && ::close(fd) != 0) throw local_error("cannot write the local file");
}

void PendingFile::commit(bool replace) {
  finish();
  int moved = replace ? ::rename(temporary_.c_str(), target_.c_str())
                      : ::renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, target_.c_str(),
                                    RENAME_NOREPLACE);
  if (moved != 0) {
    if (errno == EEXIST) throw Error(kFileExists, "The file exists.");
    throw local_error("cannot put the local file in place");
  }
  temporary_.clear();
}

bool local_exists(const std::string& native_path) {
  struct stat info {};
  return ::stat(native_path.c_str(), &info) == 0;
}

}  // namespace net
