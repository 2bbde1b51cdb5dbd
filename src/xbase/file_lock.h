#pragma once
// Byte-range locks between processes (open-file-description locks), in a region far beyond any
// table's data so they never block reads and writes:
//   rows byte     read lock while a shared open reads a window of rows and the count, write lock
//                 while rows or the count are written: no reader sees half a row, or a count
//                 that names rows not yet written. Held only across those reads and writes.
//   use byte      read lock while open shared, write lock while open exclusively
//   header byte   write lock while a row is appended (count and autoincrement values)
//   record bytes  one byte per record number; the file lock covers all of them
#include <cstdint>

namespace xbase::detail {

namespace lock_region {
inline constexpr std::int64_t use = std::int64_t{1} << 40;
inline constexpr std::int64_t rows = use - 1;
inline constexpr std::int64_t header = use + 1;
inline constexpr std::int64_t records = use + 2;  // + recno
inline constexpr std::int64_t records_length = std::int64_t{1} << 32;
}  // namespace lock_region

enum class LockKind { read, write };

// One non-blocking try; false when another open file holds a conflicting lock.
bool try_lock(int fd, std::int64_t start, std::int64_t length, LockKind kind);
void unlock(int fd, std::int64_t start, std::int64_t length);

// Tries once and then `retries` more times, pausing `pause_ms` between tries (-1: forever).
bool lock_with_retries(int fd, std::int64_t start, std::int64_t length, LockKind kind, int retries,
                       int pause_ms);

// Waits for a byte that others hold only across one read or write (the rows byte), and
// releases it when it goes.
class HeldByte {
 public:
  HeldByte(int fd, std::int64_t at, LockKind kind);
  ~HeldByte();
  HeldByte(const HeldByte&) = delete;
  HeldByte& operator=(const HeldByte&) = delete;

 private:
  int fd_;
  std::int64_t at_;
};

}  // namespace xbase::detail
