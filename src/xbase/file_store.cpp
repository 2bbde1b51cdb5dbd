/*
 * Serves a table's rows, count and autoincrement values from one open file, in two modes. An
 * exclusive open gathers appended rows in pending_ and writes them in batches, so rows above
 * file_count_ live in memory until write_pending() runs. A shared open writes each row at once,
 * guards rows and count with the rows byte, and rereads the count when it needs rows beyond it.
 * Reads come from cached copies, which write() keeps in step. A shared append belongs between
 * lock_header() and unlock_header(), with the counters refreshed and stored inside that span.
 */
#include "xbase/file_store.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sys/stat.h>

#include "xbase/error.h"
#include "xbase/file_lock.h"
#include "xbase/shared_reads.h"

namespace xbase::detail {

namespace {

constexpr std::size_t window_bytes = 64 * 1024;
// A walk that goes on from one window to the next reads further ahead each time, up to this.
constexpr std::size_t longest_window_bytes = 256 * 1024;
constexpr std::size_t aside_bytes = 4 * 1024;
// Blocks of rows kept once read out of order (seeks, walks along an index), so a look-up costs
// no read once its block is in: for good when the table is open exclusively (nobody else writes
// it), for the reuse interval in shared use.
constexpr std::size_t block_bytes = 64 * 1024;
constexpr std::size_t blocks_budget_bytes = 32 * 1024 * 1024;
// Appended rows of an exclusive open are written out once they reach this many bytes.
constexpr std::size_t pending_limit = 1024 * 1024;

[[noreturn]] void in_use(const std::string& name) {
  throw Error(condition::file_in_use_other, "File is in use by another user: " + name + ".");
}

// Device and inode together identify a file, so a path that now names a replacement gives false,
// as does a failed stat.
bool same_file(int fd, const std::string& native_path) {
  struct stat by_fd {};
  struct stat by_path {};
  return ::fstat(fd, &by_fd) == 0 && ::stat(native_path.c_str(), &by_path) == 0 &&
         by_fd.st_dev == by_path.st_dev && by_fd.st_ino == by_path.st_ino;
}

DbfHeader read_header(int fd, const std::string& name) {
  const std::uint64_t size = file_size(fd);
  if (size == 0) throw Error(condition::not_a_table, "Not a table: " + name + ".");
  char prologue[prologue_size];
  if (read_at(fd, prologue, prologue_size, 0) != prologue_size) throw_damaged(name);
  const std::size_t length = declared_header_length(std::string_view(prologue, prologue_size));
  // The declared length is checked against the file before it sizes a buffer, so a bad header
  // cannot ask for more bytes than the file has.
  if (length < prologue_size || length > size) throw_damaged(name);
  std::string bytes(length, '\0');
  if (read_at(fd, bytes.data(), length, 0) != length) throw_damaged(name);
  // Measured again after the count was read: a shared writer appends the row before it
  // raises the count, so the later size always holds the rows that count names.
  return parse_header(bytes, file_size(fd), name);
}

}  // namespace

FileStore::FileStore(Fd fd, DbfHeader header, std::string table_name, bool exclusive,
                     LockPolicy policy)
    : fd_(std::move(fd)),
      header_(std::move(header)),
      name_(std::move(table_name)),
      exclusive_(exclusive),
      policy_(policy),
      file_count_(header_.record_count) {}

std::unique_ptr<FileStore> FileStore::open(const std::string& native_path,
                                           const std::string& memo_native_path,
                                           const std::string& table_name, bool exclusive,
                                           LockPolicy policy) {
  Fd fd;
  for (int attempt = 0;; ++attempt) {
    // Opened for writing in shared use too, since write locks need a writable descriptor. On a
    // later attempt the assignment closes the earlier descriptor, which also gives up the use lock
    // on the replaced file.
    fd = open_file(native_path, true);
    if (!fd) {
      if (errno == ENOENT || errno == ENOTDIR) throw_file_not_found(table_name);
      throw Error(condition::access_denied, "File access is denied: " + table_name + ".");
    }
    if (!lock_with_retries(fd.get(), lock_region::use, 1,
                           exclusive ? LockKind::write : LockKind::read, policy.retries,
                           policy.pause_ms))
      in_use(table_name);
    // A structure change elsewhere may have swapped a new file in while this open waited for
    // the old one; the lock must be on the file the name stands for now.
    if (same_file(fd.get(), native_path) || attempt == 3) break;
  }
  // Read only after the use lock is granted: until then an exclusive open elsewhere could still be
  // changing the header.
  DbfHeader header = read_header(fd.get(), table_name);
  std::unique_ptr<FileStore> store(
      new FileStore(std::move(fd), std::move(header), table_name, exclusive, policy));
  if (store->header_.has_memo_file()) store->open_memo(memo_native_path);
  return store;
}

// Treats the descriptor as exclusively open without taking the use byte here, so the caller must
// ensure that nobody else writes the file.
std::unique_ptr<FileStore> FileStore::adopt(Fd fd, const std::string& memo_native_path,
                                            const std::string& table_name, LockPolicy policy) {
  DbfHeader header = read_header(fd.get(), table_name);
  std::unique_ptr<FileStore> store(
      new FileStore(std::move(fd), std::move(header), table_name, true, policy));
  if (store->header_.has_memo_file()) store->open_memo(memo_native_path);
  return store;
}

FileStore::~FileStore() {
  // Rows still pending are written here at the latest. A caller that needs to know whether that
  // worked has to call flush() itself first.
  try {
    flush();
  } catch (...) {  // a close must not throw; the rows written so far stay in the file
  }
}

void FileStore::open_memo(const std::string& memo_native_path) {
  Fd fd = open_file(memo_native_path, true);
  if (!fd)
    throw Error(condition::memo_missing, "Memo file " + name_ + " is missing or is invalid.");
  memo_.emplace(std::move(fd), name_, !exclusive_, policy_.retries, policy_.pause_ms);
}

// Needs a table whose header names a memo file, because memo_ is filled only for those.
std::uint32_t FileStore::write_memo(std::uint32_t old_block, std::string_view data, MemoKind kind) {
  return memo_->write(old_block, data, kind);
}

// Record numbers start at 1; 0 would wrap around in the subtraction. With a header of 296 bytes
// and records of 50, record 3 starts at 296 + 2 * 50 = 396.
std::uint64_t FileStore::offset_of(std::uint32_t recno) const {
  return std::uint64_t{header_.header_length} +
         std::uint64_t{recno - 1} * header_.structure.record_length();
}

void FileStore::set_table_flags(std::uint8_t flags) {
  header_.table_flags = flags;
  const char byte = static_cast<char>(flags);
  write_at(fd_.get(), &byte, 1, 28);
}

std::uint32_t FileStore::refresh_count() {
  // Nobody else can add rows to an exclusive open, so its own count needs no read.
  if (exclusive_) return count();
  HeldByte rows_byte(fd_.get(), lock_region::rows, LockKind::read);
  return read_count();
}

// In shared use the caller holds the rows byte, so the count and the file size belong together.
// The offset of row rows + 1 is the end of the last row: 3 rows of 50 bytes after a 296-byte
// header need at least 446 bytes.
std::uint32_t FileStore::read_count() {
  char bytes[4];
  if (read_at(fd_.get(), bytes, 4, 4) != 4) throw_damaged(name_);
  const std::uint32_t rows = read_u32(bytes);
  if (offset_of(rows + 1) > file_size(fd_.get())) throw_damaged(name_);
  file_count_ = rows;
  return rows;
}

// Loads up to `rows` whole rows starting at recno and returns a pointer to the first. The request
// is cut at the last row in the file, so the window may hold fewer.
const char* FileStore::fill(Window& window, std::uint32_t recno, std::uint32_t rows) {
  const std::size_t length = header_.structure.record_length();
  // In shared use the rows and the count are read together under the rows byte, so the window
  // holds whole rows and reaches rows that others appended since the count was last read.
  std::optional<HeldByte> rows_byte;
  // The count is reread only if the request goes past it: with a count of 10, asking for 5 rows
  // from row 8 finds just 3 and rereads, while asking for 3 does not.
  if (!exclusive_) {
    rows_byte.emplace(fd_.get(), lock_region::rows, LockKind::read);
    // Rows within the count already seen are there (only an exclusive open removes rows).
    if (recno > file_count_ || file_count_ - recno + 1 < rows) read_count();
  }
  if (recno == 0 || recno > file_count_)
    throw Error(condition::record_out_of_range, "Record is out of range.");
  rows = std::min(rows, file_count_ - recno + 1);
  window.bytes.resize(std::size_t{rows} * length);
  if (read_at(fd_.get(), window.bytes.data(), window.bytes.size(), offset_of(recno)) !=
      window.bytes.size())
    throw_damaged(name_);
  window.first = recno;
  window.rows = rows;
  return window.bytes.data();
}

// Returns the row's bytes and sets `run` to how many rows, this one included, lie back to back
// from there. The pointer leads into a buffer that a later call may refill or drop, so use or copy
// the bytes before then.
const char* FileStore::record(std::uint32_t recno, bool sequential, std::uint32_t& run) {
  const std::size_t length = header_.structure.record_length();
  // Pending rows are numbered on from file_count_. With 100 rows in the file and 5 pending, row
  // 102 is the second pending one and run is 4. The caller keeps recno within the pending rows.
  if (recno > file_count_ && exclusive_) {
    run = file_count_ + pending_rows_ - recno + 1;
    return pending_.data() + std::size_t{recno - file_count_ - 1} * length;
  }
  // An out-of-order look-up goes to the blocks and leaves main_ alone, so a walk in progress keeps
  // its window and its read-ahead.
  if (!sequential && !main_.holds(recno)) return cached_block(recno, run);
  if (!main_.holds(recno)) {
    std::size_t bytes = aside_bytes;
    if (sequential) {
      // Only a read that starts right after the current window counts as going on: such a walk
      // reads 64, 128 and then 256 KiB at a time. A jump, or a window emptied by forget_reads(),
      // starts again at 64.
      const bool goes_on = main_.first != 0 && recno == main_.first + main_.rows;
      ahead_bytes_ = goes_on ? std::min(ahead_bytes_ * 2, longest_window_bytes) : window_bytes;
      bytes = ahead_bytes_;
    }
    fill(main_, recno, static_cast<std::uint32_t>(std::max<std::size_t>(1, bytes / length)));
  }
  run = main_.first + main_.rows - recno;
  return main_.bytes.data() + std::size_t{recno - main_.first} * length;
}

const char* FileStore::cached_block(std::uint32_t recno, std::uint32_t& run) {
  const std::size_t length = header_.structure.record_length();
  const auto rows = static_cast<std::uint32_t>(std::max<std::size_t>(1, block_bytes / length));
  // Blocks start at fixed rows, so any row leads straight to its key. With 100-byte records a
  // block has 655 rows, and row 1000 falls in block 1, which begins at row 656.
  const std::uint32_t block = (recno - 1) / rows;
  if (!exclusive_ && !blocks_.empty() && blocks_age_.run_out()) {
    blocks_.clear();
    blocks_bytes_ = 0;
  }
  // The age is counted from a look-up that found the cache empty, not per block, so in shared use
  // all blocks expire together.
  if (blocks_.empty()) blocks_age_.restart();
  auto found = blocks_.find(block);
  // The last block may have been read before more rows reached the file.
  if (found != blocks_.end() && !found->second.holds(recno)) {
    // If block 1 was read when the table ended at row 700, row 701 belongs to it but is not held;
    // the short copy is dropped and read again.
    blocks_bytes_ -= found->second.bytes.size();
    blocks_.erase(found);
    found = blocks_.end();
  }
  if (found == blocks_.end()) {
    // Going over the budget empties the whole cache, which spares tracking how recently each block
    // was used. The budget has room for 512 full blocks.
    if (blocks_bytes_ + block_bytes > blocks_budget_bytes) {
      blocks_.clear();
      blocks_bytes_ = 0;
    }
    Window w;
    fill(w, block * rows + 1, rows);
    blocks_bytes_ += w.bytes.size();
    found = blocks_.emplace(block, std::move(w)).first;
  }
  const Window& w = found->second;
  run = w.first + w.rows - recno;
  return w.bytes.data() + std::size_t{recno - w.first} * length;
}

// Reads through a window of its own, so looking at another row does not disturb the window or
// blocks that record() uses.
const char* FileStore::record_aside(std::uint32_t recno) {
  const std::size_t length = header_.structure.record_length();
  if (recno > file_count_ && exclusive_)
    return pending_.data() + std::size_t{recno - file_count_ - 1} * length;
  if (aside_.holds(recno)) return aside_.bytes.data() + std::size_t{recno - aside_.first} * length;
  return fill(aside_, recno,
              static_cast<std::uint32_t>(std::max<std::size_t>(1, window_bytes / length)));
}

std::uint32_t FileStore::read_rows(std::uint32_t first, std::uint32_t rows,
                                   std::vector<char>& out) {
  // Pending rows go to the file first, so that one read can cover them too. The request is then
  // cut at the end: with 100 rows, asking for 20 from row 91 gives 10.
  write_pending();
  if (first > file_count_) return 0;
  rows = std::min(rows, file_count_ - first + 1);
  const std::size_t length = header_.structure.record_length();
  out.resize(std::size_t{rows} * length);
  if (read_at(fd_.get(), out.data(), out.size(), offset_of(first)) != out.size())
    throw_damaged(name_);
  return rows;
}

void FileStore::write(std::uint32_t recno, const char* bytes) {
  const std::size_t length = header_.structure.record_length();
  modified_ = true;
  // A row not yet in the file is changed in memory only and goes out with its batch.
  if (recno > file_count_ && exclusive_) {
    std::memcpy(pending_.data() + std::size_t{recno - file_count_ - 1} * length, bytes, length);
    return;
  }
  {
    std::optional<HeldByte> rows_byte;
    if (!exclusive_) rows_byte.emplace(fd_.get(), lock_region::rows, LockKind::write);
    write_at(fd_.get(), bytes, length, offset_of(recno));
  }
  // Each cached copy of the row is patched, or later reads through this store would return the old
  // bytes.
  for (Window* w : {&main_, &aside_})
    if (w->holds(recno))
      std::memcpy(w->bytes.data() + std::size_t{recno - w->first} * length, bytes, length);
  if (!blocks_.empty()) {
    const auto rows = static_cast<std::uint32_t>(std::max<std::size_t>(1, block_bytes / length));
    const auto found = blocks_.find((recno - 1) / rows);
    if (found != blocks_.end() && found->second.holds(recno))
      std::memcpy(found->second.bytes.data() + std::size_t{recno - found->second.first} * length,
                  bytes, length);
  }
}

std::uint32_t FileStore::append(const char* bytes) {
  const std::size_t length = header_.structure.record_length();
  modified_ = true;
  if (exclusive_) {
    pending_.insert(pending_.end(), bytes, bytes + length);
    ++pending_rows_;
    const std::uint32_t recno = count();
    if (pending_.size() >= pending_limit) write_pending();
    return recno;
  }
  std::string row(bytes, length);
  // The end mark lies where the next row will start, so the next append overwrites it.
  row.push_back('\x1A');
  // The row before the count that names it.
  HeldByte rows_byte(fd_.get(), lock_region::rows, LockKind::write);
  // The place comes from file_count_, which therefore has to be current; lock_header() rereads it
  // and keeps other appenders out, unless this open already holds the file lock.
  write_at(fd_.get(), row, offset_of(file_count_ + 1));
  ++file_count_;
  write_count();
  return file_count_;
}

// Does nothing in shared use, where append() never fills pending_. The rows and one end mark go
// out in a single write, and the count is raised only after that, so the header never names rows
// that were not written.
void FileStore::write_pending() {
  if (pending_.empty()) return;
  pending_.push_back('\x1A');
  write_at(fd_.get(), pending_.data(), pending_.size(), offset_of(file_count_ + 1));
  pending_.pop_back();
  file_count_ += pending_rows_;
  pending_rows_ = 0;
  pending_.clear();
  write_count();
}

void FileStore::write_count() {
  char bytes[4];
  write_u32(bytes, file_count_);
  write_at(fd_.get(), bytes, 4, 4);
}

void FileStore::forget_reads() {
  // Record numbers start at 1, so a first row of 0 marks a window as empty; its buffer is kept for
  // reuse.
  main_.first = 0;
  aside_.first = 0;
  // Blocks of an exclusive open stay true.
  if (!exclusive_) {
    blocks_.clear();
    blocks_bytes_ = 0;
  }
}

void FileStore::refresh_counters() {
  // An exclusive open skips this because its counters in memory may be ahead of the file until
  // flush(). In shared use, hold the header byte from here to store_counter(), or two opens could
  // hand out the same value.
  if (exclusive_ || !header_.structure.has_autoincrement()) return;
  Structure& s = header_.structure;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (!s[i].autoincrement()) continue;
    char bytes[4];
    if (read_at(fd_.get(), bytes, 4, DbfHeader::descriptor_offset(i) + 19) != 4)
      throw_damaged(name_);
    s.set_counter(i, static_cast<std::int32_t>(read_u32(bytes)));
  }
}

void FileStore::store_counter(std::size_t field, std::int32_t next) {
  header_.structure.set_counter(field, next);
  // Nobody else reads the counter during an exclusive open, so writing it can wait for flush(). A
  // shared open writes it at once for the next appender.
  if (exclusive_) {
    header_dirty_ = true;
    return;
  }
  char bytes[4];
  write_u32(bytes, static_cast<std::uint32_t>(next));
  write_at(fd_.get(), bytes, 4, DbfHeader::descriptor_offset(field) + 19);
}

bool FileStore::lock_header(int retries, int pause_ms) {
  if (exclusive_) return true;
  if (!lock_with_retries(fd_.get(), lock_region::header, 1, LockKind::write, retries, pause_ms))
    return false;
  // The file lock already covers every record byte, including that of the coming row.
  if (file_locked_) return true;
  // The byte of the row to come: another open's file lock covers it, and keeps the rows as
  // they are until it is released.
  try {
    // Counted while the header byte is held, so no other appender can take the same number. With
    // 41 rows, the byte of record 42 is locked. If that fails, the header byte is released as well
    // and the caller holds nothing new.
    appending_ = refresh_count() + 1;
    if (lock_with_retries(fd_.get(), lock_region::records + appending_, 1, LockKind::write, retries,
                          pause_ms))
      return true;
  } catch (...) {
    appending_ = 0;
    unlock(fd_.get(), lock_region::header, 1);
    throw;
  }
  appending_ = 0;
  unlock(fd_.get(), lock_region::header, 1);
  return false;
}

void FileStore::unlock_header() {
  if (exclusive_) return;
  // The new row's byte stays locked if lock_record() has claimed it meanwhile or the file lock
  // covers it: locks of one open file are not counted, so a single unlock would end those too.
  if (appending_ != 0 && !file_locked_ && !locked_.count(appending_))
    unlock(fd_.get(), lock_region::records + appending_, 1);
  appending_ = 0;
  unlock(fd_.get(), lock_region::header, 1);
}

bool FileStore::lock_record(std::uint32_t recno, int retries, int pause_ms) {
  if (exclusive_ || file_locked_) return true;
  if (locked_.count(recno)) return true;
  if (!lock_with_retries(fd_.get(), lock_region::records + recno, 1, LockKind::write, retries,
                         pause_ms))
    return false;
  locked_.insert(recno);
  return true;
}

void FileStore::unlock_record(std::uint32_t recno) {
  // The record is forgotten even under a file lock, but its byte then stays locked, since
  // releasing it would leave a hole in the file lock.
  if (exclusive_ || !locked_.erase(recno) || file_locked_) return;
  unlock(fd_.get(), lock_region::records + recno, 1);
}

bool FileStore::lock_file(int retries, int pause_ms) {
  if (exclusive_ || file_locked_) return true;
  // The range also covers rows that do not exist yet, which is what stops appends by others in
  // lock_header().
  if (!lock_with_retries(fd_.get(), lock_region::records, lock_region::records_length,
                         LockKind::write, retries, pause_ms))
    return false;
  file_locked_ = true;
  return true;
}

void FileStore::unlock_all() {
  if (exclusive_) return;
  // One unlock over the whole range releases the file lock and all single record locks together.
  if (file_locked_ || !locked_.empty())
    unlock(fd_.get(), lock_region::records, lock_region::records_length);
  file_locked_ = false;
  locked_.clear();
}

void FileStore::flush() {
  // Comes first because it raises file_count_, which is written to the header below.
  write_pending();
  if (!modified_ && !header_dirty_) return;
  std::string prologue(prologue_size, '\0');
  if (read_at(fd_.get(), prologue.data(), prologue_size, 0) != prologue_size) throw_damaged(name_);
  stamp_update_date(prologue.data());
  // In shared use the count in the file may already include rows appended by others, so only the
  // date is written back.
  if (exclusive_) write_u32(prologue.data() + 4, file_count_);
  write_at(fd_.get(), prologue.data() + 1, 3, 1);
  if (exclusive_) write_at(fd_.get(), prologue.data() + 4, 4, 4);
  if (header_dirty_) {
    const auto& fields = header_.structure.fields();
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (!fields[i].autoincrement()) continue;
      char bytes[4];
      write_u32(bytes, static_cast<std::uint32_t>(fields[i].autoinc_next));
      write_at(fd_.get(), bytes, 4, DbfHeader::descriptor_offset(i) + 19);
    }
  }
  // Cleared only after every write has succeeded, so a flush that threw is repeated by the next
  // one.
  modified_ = false;
  header_dirty_ = false;
}

}  // namespace xbase::detail
