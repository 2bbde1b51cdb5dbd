/*
 * Implements byte-addressed storage for index pages in memory and on a POSIX file, with the same
 * behaviour for both: reads past the end give zeros and writes past it make the store longer.
 * FileStore turns failed system calls into Error with the errno text. Its lock is separate from
 * reading and writing, so callers must hold it around any group of calls that belongs together.
 */
#include "xbase/cdx/page_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "xbase/error.h"

namespace xbase::cdx {

std::string MemoryStore::read(std::uint64_t offset, std::size_t length) const {
  std::string out(length, '\0');
  // std::string::copy throws when the offset lies beyond the end, so such reads skip it and return
  // zeros. With 600 bytes stored, 512 bytes read at 512 are 88 real ones and 424 zeros.
  if (offset < bytes_.size())
    bytes_.copy(out.data(), std::min<std::uint64_t>(length, bytes_.size() - offset), offset);
  return out;
}

void MemoryStore::write(std::uint64_t offset, std::string_view bytes) {
  // Grows first because replace() throws for an offset past the end; any gap is filled with zeros.
  if (offset + bytes.size() > bytes_.size()) bytes_.resize(offset + bytes.size(), '\0');
  bytes_.replace(offset, bytes.size(), bytes);
}

namespace {
// Reports errno as it stands, so call it before anything else can change that value.
[[noreturn]] void fail(const std::string& path, const char* what) {
  throw Error(condition::access_denied,
              std::string(what) + " " + path + ": " + std::strerror(errno));
}
}  // namespace

std::unique_ptr<FileStore> FileStore::open(const std::string& native_path, bool create) {
  // `create` also empties a file that already exists. Without it a missing file is an error.
  const int flags = O_RDWR | O_CLOEXEC | (create ? O_CREAT | O_TRUNC : 0);
  const int fd = ::open(native_path.c_str(), flags, 0666);
  if (fd < 0) {
    if (errno == ENOENT) throw_file_not_found(native_path);
    fail(native_path, "cannot open");
  }
  // The constructor is private, so std::make_unique could not call it.
  return std::unique_ptr<FileStore>(new FileStore(fd, native_path));
}

FileStore::~FileStore() {
  ::close(fd_);
}

std::uint64_t FileStore::size() const {
  struct stat info {};
  if (::fstat(fd_, &info) != 0) fail(path_, "cannot read the size of");
  return static_cast<std::uint64_t>(info.st_size);
}

std::string FileStore::read(std::uint64_t offset, std::size_t length) const {
  std::string out(length, '\0');
  std::size_t done = 0;
  // pread may return fewer bytes than asked for, so the loop continues from where it stopped; an
  // interrupted call is simply repeated.
  while (done < length) {
    const ssize_t n =
        ::pread(fd_, out.data() + done, length - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail(path_, "cannot read");
    if (n == 0) break;  // past the end: zeros
    done += static_cast<std::size_t>(n);
  }
  return out;
}

void FileStore::write(std::uint64_t offset, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n =
        ::pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    // A result of zero counts as a failure, otherwise the loop might never end.
    if (n <= 0) fail(path_, "cannot write");
    done += static_cast<std::size_t>(n);
  }
}

void FileStore::truncate(std::uint64_t size) {
  if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) fail(path_, "cannot truncate");
}

void FileStore::sync() {
  if (::fdatasync(fd_) != 0) fail(path_, "cannot write");
}

}  // namespace xbase::cdx

namespace xbase::cdx {

namespace {
// One byte far past any index page: locking it never blocks reads of the file's bytes.
constexpr off_t lock_byte = off_t{1} << 40;

// The braces zero the remaining fields; open file description locks require l_pid to be 0.
struct flock lock_region(short type) {
  struct flock region {};
  region.l_type = type;
  region.l_whence = SEEK_SET;
  region.l_start = lock_byte;
  region.l_len = 1;
  return region;
}
}  // namespace

// Readers share the lock and a writer holds it alone. It belongs to the open file description, not
// the process, so two stores opened on one file exclude each other even within one process.
void FileStore::lock(bool write) {
  struct flock region = lock_region(write ? F_WRLCK : F_RDLCK);
  while (::fcntl(fd_, F_OFD_SETLKW, &region) != 0) {
    if (errno != EINTR) fail(path_, "cannot lock");
  }
}

void FileStore::unlock() {
  struct flock region = lock_region(F_UNLCK);
  ::fcntl(fd_, F_OFD_SETLK, &region);
}

}  // namespace xbase::cdx
