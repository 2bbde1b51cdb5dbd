#pragma once
// Local files of a transfer, by native path. A download lands in a temporary file beside its
// target and replaces the target only when it is whole, so a failed or cut transfer leaves
// the old file, or none, never a partial one.
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

namespace net {

class SourceFile {
 public:
  // Throws net::Error(kLocalFile) when the file cannot be opened for reading.
  explicit SourceFile(const std::string& native_path);
  SourceFile(const SourceFile&) = delete;
  SourceFile& operator=(const SourceFile&) = delete;
  ~SourceFile();

  std::uint64_t size() const { return size_; }
  // Up to `capacity` bytes; 0 at the end. Throws on a read error.
  std::size_t read(char* buffer, std::size_t capacity);

 private:
  int fd_ = -1;
  std::uint64_t size_ = 0;
};

class PendingFile {
 public:
  // Creates the temporary file in the target's folder; throws net::Error(kLocalFile).
  explicit PendingFile(std::string target);
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;
  // Removes the temporary file unless committed.
  ~PendingFile();

  void write(const char* data, std::size_t size);
  // The modification time the file will carry.
  void set_modified(std::time_t when);
  // Ends the writing and gives back its descriptor, so that many files can wait for their
  // commit together; the temporary file stays until commit or destruction.
  void finish();
  // Puts the whole file in place. With `replace` false an existing target is kept and
  // net::Error(kFileExists) thrown.
  void commit(bool replace);

 private:
  std::string target_;
  std::string temporary_;
  int fd_ = -1;
};

// Whether a native path names an existing file or folder.
bool local_exists(const std::string& native_path);

}  // namespace net
