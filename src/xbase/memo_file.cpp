/*
 * Stores each memo as a run of whole blocks led by eight bytes of type and length, and hands back
 * the run's first block number for the row to keep. Reading follows such a number and reports
 * damage when it does not fit the file. Writing reuses the old run when it may and otherwise
 * appends: it takes the next free block from the header, writes the run there and then moves the
 * header on. In shared use one lock covers those three steps.
 */
#include "xbase/memo_file.h"

#include "xbase/error.h"
#include "xbase/file_lock.h"

namespace xbase::detail {

namespace {

// Goes through unsigned char: a plain char of 0x80 or more may be negative, and its sign bits
// would spread over the higher bytes.
std::uint32_t read_be32(const char* p) {
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  return std::uint32_t{b[0]} << 24 | std::uint32_t{b[1]} << 16 | std::uint32_t{b[2]} << 8 |
         std::uint32_t{b[3]};
}

void write_be32(char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<char>(v >> (24 - 8 * i) & 0xFF);
}

// Rounds up so that no memo overlaps the header: 64-byte blocks give 8, 1000-byte blocks give 1.
// Lower numbers are refused wherever a block is looked up.
std::uint32_t first_block(std::uint32_t block_size) {
  return (memo_header_size + block_size - 1) / block_size;
}

// Holds the memo file's allocation lock while the next free block is read and moved on.
class AllocationLock {
 public:
  // In exclusive use the descriptor is kept as -1, so neither constructor nor destructor touches a
  // lock. When the retries run out the constructor throws, and the destructor then does not run,
  // so a lock never obtained is not released.
  AllocationLock(int fd, bool shared, int retries, int pause_ms, std::string_view table)
      : fd_(shared ? fd : -1) {
    if (fd_ >= 0 &&
        !lock_with_retries(fd_, lock_region::header, 1, LockKind::write, retries, pause_ms))
      throw Error(condition::file_in_use_other,
                  "File is in use by another user: " + std::string(table) + ".");
  }
  ~AllocationLock() {
    if (fd_ >= 0) unlock(fd_, lock_region::header, 1);
  }
  AllocationLock(const AllocationLock&) = delete;
  AllocationLock& operator=(const AllocationLock&) = delete;

 private:
  int fd_;
};

}  // namespace

MemoFile::MemoFile(Fd fd, std::string table_name, bool shared, int lock_retries, int lock_retry_ms)
    : fd_(std::move(fd)),
      table_name_(std::move(table_name)),
      shared_(shared),
      lock_retries_(lock_retries),
      lock_retry_ms_(lock_retry_ms) {
  char header[8];
  if (read_at(fd_.get(), header, sizeof header, 0) != sizeof header) throw_damaged(table_name_);
  next_free_ = read_be32(header);
  const auto* b = reinterpret_cast<const unsigned char*>(header);
  block_size_ = static_cast<std::uint32_t>(b[6] << 8 | b[7]);
  // Without a block size no memo can be found.
  if (block_size_ == 0) throw_damaged(table_name_);
  // A next free block inside the header would make the next append overwrite it.
  if (next_free_ < first_block(block_size_)) throw_damaged(table_name_);
}

void MemoFile::initialize(int fd, std::uint32_t block_size) {
  std::string header(memo_header_size, '\0');
  write_be32(header.data(), first_block(block_size));
  header[6] = static_cast<char>(block_size >> 8 & 0xFF);
  header[7] = static_cast<char>(block_size & 0xFF);
  write_at(fd, header, 0);
  truncate_file(fd, memo_header_size);
}

std::uint64_t MemoFile::current_size() const {
  return file_size(fd_.get());
}

std::uint32_t MemoFile::next_free() const {
  // Other opens move the number in the file, so the kept copy serves exclusive use only. In shared
  // use the result stays true only while the allocation lock is held.
  if (!shared_) return next_free_;
  char header[4];
  if (read_at(fd_.get(), header, 4, 0) != 4) throw_damaged(table_name_);
  std::uint32_t next = read_be32(header);
  if (next < first_block(block_size_)) throw_damaged(table_name_);
  return next;
}

std::string MemoFile::read(std::uint32_t block) const {
  if (block == 0) return {};
  if (block < first_block(block_size_)) throw_damaged(table_name_);
  const std::uint64_t offset = std::uint64_t{block} * block_size_;
  char head[8];
  if (read_at(fd_.get(), head, 8, offset) != 8) throw_damaged(table_name_);
  const std::uint32_t length = read_be32(head + 4);
  // Tested before the string is sized, so a damaged length cannot ask for up to 4 GB of memory.
  if (offset + 8 + length > current_size()) throw_damaged(table_name_);
  std::string data(length, '\0');
  if (read_at(fd_.get(), data.data(), length, offset + 8) != length) throw_damaged(table_name_);
  return data;
}

std::uint32_t MemoFile::write(std::uint32_t old_block, std::string_view data, MemoKind kind) {
  if (data.empty()) return 0;
  // In shared use a memo is never rewritten where it lies: another open may be reading it, and
  // the row's new block number reaches readers with the row itself.
  if (!shared_ && old_block >= first_block(block_size_)) {
    const std::uint64_t offset = std::uint64_t{old_block} * block_size_;
    char head[8];
    if (read_at(fd_.get(), head, 8, offset) == 8) {
      // Both sizes count the eight leading bytes and round up. With 64-byte blocks an old memo of
      // 100 bytes has 2 blocks; 120 new bytes still fit (128), while 121 need a third and go to
      // the end.
      const std::uint64_t old_blocks =
          (8 + std::uint64_t{read_be32(head + 4)} + block_size_ - 1) / block_size_;
      const std::uint64_t new_blocks = (8 + data.size() + block_size_ - 1) / block_size_;
      // An old length reaching past the end of the file is not believed, and the memo is appended
      // instead.
      if (new_blocks <= old_blocks && offset + old_blocks * block_size_ <= current_size()) {
        char fresh[8];
        write_be32(fresh, static_cast<std::uint32_t>(kind));
        write_be32(fresh + 4, static_cast<std::uint32_t>(data.size()));
        write_at(fd_.get(), fresh, 8, offset);
        write_at(fd_.get(), data, offset + 8);
        return old_block;
      }
    }
  }
  return append(data, kind);
}

std::uint32_t MemoFile::append(std::string_view data, MemoKind kind) {
  if (data.empty()) return 0;
  if (data.size() > 0xFFFFFFFFu - 8) throw Error(condition::write_error, "Error writing to file.");
  // Must come before next_free(), or two opens could take the same block; held until return, after
  // the header is updated.
  AllocationLock lock(fd_.get(), shared_, lock_retries_, lock_retry_ms_, table_name_);
  const std::uint32_t block = next_free();
  const std::uint64_t blocks = (8 + data.size() + block_size_ - 1) / block_size_;
  if (std::uint64_t{block} + blocks > 0xFFFFFFFFu)
    throw Error(condition::write_error, "Error writing to file.");
  const std::uint64_t offset = std::uint64_t{block} * block_size_;
  // Zeros pad the last block, so the file reaches the end of the run, as the size test in write()
  // expects.
  std::string buffer(blocks * block_size_, '\0');
  write_be32(buffer.data(), static_cast<std::uint32_t>(kind));
  write_be32(buffer.data() + 4, static_cast<std::uint32_t>(data.size()));
  buffer.replace(8, data.size(), data);
  // Written before the header moves: should this throw, the next free block is unchanged and the
  // space is used by the next append.
  write_at(fd_.get(), buffer, offset);
  next_free_ = static_cast<std::uint32_t>(block + blocks);
  char head[4];
  write_be32(head, next_free_);
  write_at(fd_.get(), head, 4, 0);
  return block;
}

void MemoFile::flush() {
  sync_file(fd_.get());
}

}  // namespace xbase::detail
