#pragma once
// Records of a DBF file. Reads go through a read-ahead window so a walk costs one read() per
// window, not per row; rows appended to a table open exclusively are gathered and written in
// batches. In shared use every write goes straight to the file under the caller's locks, and
// each window is read with the count under the rows byte (file_lock.h): a lock per window,
// never per row.
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "xbase/dbf_header.h"
#include "xbase/file_io.h"
#include "xbase/memo_file.h"
#include "xbase/shared_reads.h"
#include "xbase/table_store.h"

namespace xbase::detail {

struct LockPolicy {
  int retries = 0;
  int pause_ms = 100;
};

class FileStore final : public TableStore, private MemoSink {
 public:
  // Opens the table file at a native path (and its memo file, when the header says it has
  // one) and takes the use lock for the mode. Errors: file_not_found, file_in_use_other,
  // not_a_table, damaged, memo_missing.
  static std::unique_ptr<FileStore> open(const std::string& native_path,
                                         const std::string& memo_native_path,
                                         const std::string& table_name, bool exclusive,
                                         LockPolicy policy);
  // Takes over a descriptor already holding the exclusive use lock (a freshly built table).
  static std::unique_ptr<FileStore> adopt(Fd fd, const std::string& memo_native_path,
                                          const std::string& table_name, LockPolicy policy);
  ~FileStore() override;

  const Structure& structure() const override { return header_.structure; }
  Structure& mutable_structure() override { return header_.structure; }
  bool exclusive() const override { return exclusive_; }
  std::uint8_t table_flags() const override { return header_.table_flags; }
  void set_table_flags(std::uint8_t flags) override;
  std::uint32_t count() const override { return file_count_ + pending_rows_; }
  std::uint32_t refresh_count() override;
  const char* record(std::uint32_t recno, bool sequential, std::uint32_t& run) override;
  using TableStore::record;
  const char* record_aside(std::uint32_t recno) override;
  void write(std::uint32_t recno, const char* bytes) override;
  std::uint32_t append(const char* bytes) override;
  void forget_reads() override;
  const MemoSource* memos() const override { return memo_ ? &*memo_ : nullptr; }
  MemoSink* memo_sink() override { return memo_ ? this : nullptr; }
  void refresh_counters() override;
  void store_counter(std::size_t field, std::int32_t next) override;
  bool lock_header(int retries, int pause_ms) override;
  void unlock_header() override;
  bool lock_record(std::uint32_t recno, int retries, int pause_ms) override;
  void unlock_record(std::uint32_t recno) override;
  bool lock_file(int retries, int pause_ms) override;
  void unlock_all() override;
  void flush() override;

  // Reads up to `rows` whole records from `first` on into `out` (a rebuild's bulk read);
  // returns how many.
  std::uint32_t read_rows(std::uint32_t first, std::uint32_t rows, std::vector<char>& out);
  int fd() const { return fd_.get(); }
  const DbfHeader& header() const { return header_; }
  const MemoFile* memo_file() const { return memo_ ? &*memo_ : nullptr; }

 private:
  // Bytes a read fills whole: sized without being cleared first.
  class ReadBuffer {
   public:
    char* data() { return bytes_.get(); }
    const char* data() const { return bytes_.get(); }
    std::size_t size() const { return size_; }
    // The old bytes go when it grows; a read overwrites them in any case.
    void resize(std::size_t size) {
      if (size > capacity_) {
        bytes_ = std::make_unique_for_overwrite<char[]>(size);
        capacity_ = size;
      }
      size_ = size;
    }

   private:
    std::unique_ptr<char[]> bytes_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
  };
  struct Window {
    ReadBuffer bytes;
    std::uint32_t first = 0;  // first record held; 0: empty
    std::uint32_t rows = 0;
    bool holds(std::uint32_t recno) const {
      return first != 0 && recno >= first && recno < first + rows;
    }
  };

  FileStore(Fd fd, DbfHeader header, std::string table_name, bool exclusive, LockPolicy policy);
  void open_memo(const std::string& memo_native_path);
  std::uint32_t write_memo(std::uint32_t old_block, std::string_view data, MemoKind kind) override;
  const char* fill(Window& window, std::uint32_t recno, std::uint32_t rows);
  // A record read out of order from a table open exclusively, through the kept blocks.
  const char* cached_block(std::uint32_t recno, std::uint32_t& run);
  // The header's count, checked against the file's size (shared use, under the rows byte).
  std::uint32_t read_count();
  std::uint64_t offset_of(std::uint32_t recno) const;
  void write_pending();
  void write_count();

  Fd fd_;
  DbfHeader header_;
  std::string name_;
  bool exclusive_;
  LockPolicy policy_;
  std::optional<MemoFile> memo_;
  std::uint32_t file_count_ = 0;  // rows in the file (the header's count)
  Window main_;
  Window aside_;
  std::size_t ahead_bytes_ = 0;                       // the size of a walk's last window
  std::unordered_map<std::uint32_t, Window> blocks_;  // by block number
  std::size_t blocks_bytes_ = 0;
  ReuseClock blocks_age_;      // since the oldest block was read
  std::vector<char> pending_;  // appended rows not yet written (exclusive use)
  std::uint32_t pending_rows_ = 0;
  bool header_dirty_ = false;
  bool modified_ = false;
  std::set<std::uint32_t> locked_;
  bool file_locked_ = false;
  std::uint32_t appending_ = 0;  // the row an append holds the byte of (0: none)
};

}  // namespace xbase::detail
