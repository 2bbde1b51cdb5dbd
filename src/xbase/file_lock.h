#pragma once
// Byte-range locks between processes (open-file-description locks), in a region far beyond any
// table's data so they never block reads and writes:
//   use byte      read lock while open shared, write lock while open exclusively
//   header byte   write lock while a row is appended (count and autoincrement values)
//   record bytes  one byte per record number; the file lock covers all of them
#include <cstdint>

namespace xbase::detail {

namespace lock_region {
inline constexpr std::int64_t use = std::int64_t{1} << 40;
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

}  // namespace xbase::detail
