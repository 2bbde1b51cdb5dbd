#pragma once
// Whole reads and writes on POSIX descriptors, and a descriptor that closes itself.
#include <cstdint>
#include <string>
#include <string_view>

namespace xbase::detail {

class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(other.release()) {}
  Fd& operator=(Fd&& other) noexcept;
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd();
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_ = -1;
};

// Opens for reading and writing (or reading only); -1 with errno set on failure.
Fd open_file(const std::string& native_path, bool writable);
// Creates a new file (failing when it exists unless `truncate`).
Fd create_file(const std::string& native_path, bool truncate);

// Reads up to `length` bytes at `offset`; returns the count read (short at end of file).
std::size_t read_at(int fd, char* out, std::size_t length, std::uint64_t offset);
void write_at(int fd, const char* data, std::size_t length, std::uint64_t offset);
inline void write_at(int fd, std::string_view data, std::uint64_t offset) {
  write_at(fd, data.data(), data.size(), offset);
}
std::uint64_t file_size(int fd);
void truncate_file(int fd, std::uint64_t size);
void sync_file(int fd);

}  // namespace xbase::detail
