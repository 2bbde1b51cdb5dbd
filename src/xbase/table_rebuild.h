#pragma once
// Rewriting a table file: pack, zap, structure changes and creation all write a complete new
// table (and memo file) beside the old one and then swap it in, so a failure or a kill at any
// moment leaves either the old table or the new one, never a mix:
//   1. "<table>~new" and "<memo>~new" are written and synced;
//   2. the marker "<table>~swap" is made: from here on the new files are complete;
//   3. the memo file, then the table file, are renamed over the old ones; the marker goes.
// A table whose marker is still there is completed on its next open; new files without a
// marker are a change that never finished and are removed.
// Test builds can stop the process at "structure.copy" (half the rows copied),
// "structure.built" (new files complete), "structure.marked" and "structure.swapping" (memo
// file swapped, table file not yet); see fault.h.
#include <cstdint>
#include <memory>
#include <string>

#include "xbase/field.h"
#include "xbase/file_io.h"
#include "xbase/memo_file.h"

namespace xbase::detail {

// Windows path of a table's memo file ("X.DBF" -> "X.FPT", "x.dbf" -> "x.fpt").
std::string memo_path_of(const std::string& table_path);

void recover_interrupted_change(const std::string& table_native, const std::string& memo_native);

class TableBuilder {
 public:
  TableBuilder(std::string table_native, std::string memo_native, std::string table_name,
               Structure structure, std::uint8_t table_flags);
  TableBuilder(const TableBuilder&) = delete;
  TableBuilder& operator=(const TableBuilder&) = delete;
  ~TableBuilder();  // removes the new files unless swapped in

  Structure& structure() { return structure_; }
  // Where memos of the new rows go (null when the structure has no memo column).
  MemoFile* memo() { return memo_ ? &*memo_ : nullptr; }
  // Starts the new memo file as a byte copy of an old one, so block numbers stay valid.
  void copy_memo_file(int old_memo_fd);
  void add_row(const char* bytes);
  // Room for one more row at the end of the rows written so far, to be filled in place.
  char* add_row();
  std::uint32_t rows() const { return rows_; }
  // Completes the new files, swaps them in and returns the new table file's descriptor,
  // holding the exclusive use lock.
  Fd swap_in();

 private:
  void write_buffer();

  std::string table_native_;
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
  bool swapped_ = false;
};

}  // namespace xbase::detail
