#pragma once
// The FPT memo file: a 512-byte header (next free block and block size, big-endian) and
// blocks that each start with the memo's type and length. Every block number and length read
// is checked against the file before use.
#include <cstdint>
#include <string>
#include <string_view>

#include "xbase/file_io.h"
#include "xbase/record_view.h"

namespace xbase::detail {

inline constexpr std::uint32_t memo_header_size = 512;
inline constexpr std::uint32_t default_block_size = 64;

enum class MemoKind : std::uint32_t { binary = 0, text = 1 };

class MemoFile final : public MemoSource {
 public:
  // Takes an open descriptor; Error(damaged) for a header that cannot be right.
  MemoFile(Fd fd, std::string table_name, bool shared, int lock_retries, int lock_retry_ms);
  // Writes the header of an empty memo file.
  static void initialize(int fd, std::uint32_t block_size = default_block_size);

  // The stored bytes of the memo at `block` (code page 1252 for text memos).
  std::string read(std::uint32_t block) const override;
  // Stores a memo, in the old one's blocks when it fits there and the file is not shared, else
  // at the end; returns its first block. An empty memo is block 0 and takes no space.
  std::uint32_t write(std::uint32_t old_block, std::string_view data, MemoKind kind);
  // Appends without reuse (copying memos into a new file).
  std::uint32_t append(std::string_view data, MemoKind kind);
  void flush();
  int fd() const { return fd_.get(); }
  std::uint32_t block_size() const { return block_size_; }

 private:
  std::uint64_t current_size() const;
  std::uint32_t next_free() const;

  Fd fd_;
  std::string table_name_;
  bool shared_;
  int lock_retries_;
  int lock_retry_ms_;
  std::uint32_t block_size_ = default_block_size;
  std::uint32_t next_free_ = 0;  // kept current when the file is ours alone
};

}  // namespace xbase::detail
