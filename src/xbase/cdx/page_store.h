#pragma once
// Where an index file's bytes live: a file on disk for tables, memory for cursors and tests.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace xbase::cdx {

class PageStore {
 public:
  virtual ~PageStore() = default;
  virtual std::uint64_t size() const = 0;
  // Reads `length` bytes at `offset`; bytes past the end read as zero.
  virtual std::string read(std::uint64_t offset, std::size_t length) const = 0;
  virtual void write(std::uint64_t offset, std::string_view bytes) = 0;
  virtual void truncate(std::uint64_t size) = 0;
  virtual void sync() {}
  // Serializes changes between processes that share the file; waits for the lock.
  virtual void lock(bool write) { (void)write; }
  virtual void unlock() {}
};

class MemoryStore final : public PageStore {
 public:
  MemoryStore() = default;
  explicit MemoryStore(std::string bytes) : bytes_(std::move(bytes)) {}
  std::uint64_t size() const override { return bytes_.size(); }
  std::string read(std::uint64_t offset, std::size_t length) const override;
  void write(std::uint64_t offset, std::string_view bytes) override;
  void truncate(std::uint64_t size) override { bytes_.resize(size); }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

// A file opened by its native path (the host hands it out); closed with the store.
class FileStore final : public PageStore {
 public:
  // Throws Error(file_not_found / access_denied); `create` makes an empty file first.
  static std::unique_ptr<FileStore> open(const std::string& native_path, bool create);
  ~FileStore() override;
  FileStore(const FileStore&) = delete;
  FileStore& operator=(const FileStore&) = delete;

  std::uint64_t size() const override;
  std::string read(std::uint64_t offset, std::size_t length) const override;
  void write(std::uint64_t offset, std::string_view bytes) override;
  void truncate(std::uint64_t size) override;
  void sync() override;
  void lock(bool write) override;
  void unlock() override;

 private:
  FileStore(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  int fd_;
  std::string path_;
};

}  // namespace xbase::cdx
