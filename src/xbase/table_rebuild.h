#pragma once
// Rewriting a table file: pack, zap, structure changes and creation all write a complete new
// table (and memo file) beside the old one, where the index layer builds the new index over
// it, and the whole set is swapped in as one host::FileReplacement under the base
// "<table file>~rebuild", so a failure or a kill at any moment leaves the table, its memo
// file and its index all old or all new. What a kill left is recovered on the table's next
// open, once nobody holds the table.
// Test builds can stop the process at "structure.copy" (half the rows copied),
// "structure.built" (new table files complete), "structure.staged" (the new index built too)
// and at the replacement's own points; see fault.h and host/replacement.h.
#include <cstdint>
#include <memory>
#include <string>

#include "xbase/field.h"
#include "xbase/file_io.h"
#include "xbase/memo_file.h"

namespace host {
class FileReplacement;
class FileSystem;
}  // namespace host

namespace xbase::detail {

// The rows read and written at a time by a rewrite: large enough for few system calls, small
// enough to stay in the cache between reading a block and writing its rows.
inline constexpr std::size_t rebuild_block_bytes = 256 * 1024;
// The new rows written at a time: each write also starts the block on its way to the disk,
// which costs the kernel less per byte in larger blocks.
inline constexpr std::size_t rebuild_write_bytes = 1024 * 1024;

// Windows path of a table's memo file ("X.DBF" -> "X.FPT", "x.dbf" -> "x.fpt").
std::string memo_path_of(const std::string& table_path);
// The base (see host/replacement.h) of every replacement of a table's files.
std::string rebuild_base(const std::string& table_path);

// Readies a staged set on the disk, and swaps it in; the host's failure (a read-only file, a
// full disk) as the engine's.
void prepare(host::FileReplacement& replacement);
void commit(host::FileReplacement& replacement);
void swap_in(host::FileReplacement& replacement);

// Finishes or undoes a rewrite of the table that a kill cut off, unless someone holds the
// table (a rewrite in progress holds it exclusively).
void recover_interrupted_change(const host::FileSystem& files, const std::string& table_path,
                                const std::string& table_native);

class TableBuilder {
 public:
  // Creates the new table file (and memo file, when the structure has memo columns) at the
  // native paths given, holding the exclusive use lock on it.
  TableBuilder(const std::string& table_native, const std::string& memo_native,
               std::string table_name, Structure structure, std::uint8_t table_flags);
  TableBuilder(const TableBuilder&) = delete;
  TableBuilder& operator=(const TableBuilder&) = delete;

  Structure& structure() { return structure_; }
  // Where memos of the new rows go (null when the structure has no memo column).
  MemoFile* memo() { return memo_ ? &*memo_ : nullptr; }
  // Starts the new memo file as a byte copy of an old one, so block numbers stay valid.
  void copy_memo_file(int old_memo_fd);
  void add_row(const char* bytes);
  // Room for one more row at the end of the rows written so far, to be filled in place.
  char* add_row();
  std::uint32_t rows() const { return rows_; }
  // Completes the new files (the replacement syncs them) and returns the new table file's
  // descriptor, still holding the exclusive use lock.
  Fd finish();

 private:
  void write_buffer();

  std::string memo_native_;
  std::string name_;
  Structure structure_;
  std::uint8_t flags_;
  Fd table_fd_;
  std::optional<MemoFile> memo_;
  std::uint64_t header_length_ = 0;
  std::uint32_t rows_ = 0;
  std::uint64_t written_ = 0;  // row bytes already in the file
  // Rows waiting to be written; filled in place, so never cleared byte by byte.
  std::unique_ptr<char[]> buffer_;
  std::size_t buffer_capacity_ = 0;
  std::size_t buffer_used_ = 0;
};

}  // namespace xbase::detail
