/*
 * Builds a replacement table beside the live one and wraps the host's file swap so that its
 * failures surface as engine errors. TableBuilder writes a new table front to back: the
 * constructor reserves the header's length, rows gather in one buffer that is written out when
 * full, and finish() adds the end mark and only then the header, which needs the final row count.
 * A memo copy belongs before the first new memo, and nothing may be added after finish(). Recovery
 * stands apart and works from the paths alone.
 */
#include "xbase/table_rebuild.h"

#include <algorithm>
#include <cstring>

#include <fcntl.h>

#include "host/error.h"
#include "host/fault.h"
#include "host/replacement.h"
#include "host/win_path.h"
#include "xbase/dbf_header.h"
#include "xbase/error.h"
#include "xbase/file_lock.h"

namespace xbase::detail {

namespace {

[[noreturn]] void cannot_create(const std::string& name) {
  throw Error(condition::access_denied, "File access is denied: " + name + ".");
}

}  // namespace

std::string memo_path_of(const std::string& path) {
  std::string ext = host::winpath::extension(path);
  // Only the extension's first letter decides the case: "a.dbf" gives "a.fpt", while "a.DBF" and a
  // name without extension give ".FPT".
  bool lower = !ext.empty() && ext[0] >= 'a' && ext[0] <= 'z';
  return host::winpath::parent(path) + host::winpath::stem(host::winpath::file_name(path)) +
         (lower ? ".fpt" : ".FPT");
}

std::string rebuild_base(const std::string& table_path) {
  return table_path + "~rebuild";
}

namespace {

template <typename Step>
void as_engine_error(Step step) {
  try {
    step();
  } catch (const host::Error& e) {
    throw Error(e.code() == 5 ? condition::access_denied : condition::write_error, e.what());
  }
}

}  // namespace

void prepare(host::FileReplacement& replacement) {
  as_engine_error([&] { replacement.prepare(); });
}

void commit(host::FileReplacement& replacement) {
  as_engine_error([&] { replacement.commit(); });
}

void swap_in(host::FileReplacement& replacement) {
  as_engine_error([&] { replacement.swap_in(); });
}

void recover_interrupted_change(const host::FileSystem& files, const std::string& table_path,
                                const std::string& table_native) {
  const std::string base = rebuild_base(table_path);
  if (!host::FileReplacement::pending(files, base)) return;
  // A table that is not there has nothing to put back yet; its next rewrite clears the rest.
  Fd fd = open_file(table_native, true);
  // The descriptor lives until the function returns, so the lock also covers the recovery below.
  if (!fd || !try_lock(fd.get(), lock_region::use, 1, LockKind::write)) return;
  host::FileReplacement::recover(files, base);
}

TableBuilder::TableBuilder(const std::string& table_native, const std::string& memo_native,
                           std::string table_name, Structure structure, std::uint8_t table_flags)
    : memo_native_(memo_native),
      name_(std::move(table_name)),
      structure_(std::move(structure)),
      flags_(table_flags) {
  table_fd_ = create_file(table_native, true);
  // finish() hands on this same descriptor, so the lock passes to the caller without a gap.
  if (!table_fd_ || !try_lock(table_fd_.get(), lock_region::use, 1, LockKind::write))
    cannot_create(name_);
  header_length_ = serialize_header(structure_, 0, flags_).size();
  if (structure_.has_memo()) {
    Fd memo_fd = create_file(memo_native_, true);
    if (!memo_fd) cannot_create(name_);
    MemoFile::initialize(memo_fd.get());
    memo_.emplace(std::move(memo_fd), name_, false, 0, 0);
  }
  // Even a record longer than the block size fits together with the end mark, so an emptied buffer
  // has room for any row.
  buffer_capacity_ = std::max<std::size_t>(rebuild_write_bytes, structure_.record_length() + 1);
  buffer_ = std::make_unique_for_overwrite<char[]>(buffer_capacity_);
}

// Needs a memo column, since memo_ is dereferenced unchecked. It overwrites from offset 0, so
// memos added earlier would be lost.
void TableBuilder::copy_memo_file(int old_memo_fd) {
  const int to = memo_->fd();
  std::string chunk(1 << 20, '\0');
  std::uint64_t at = 0;
  for (;;) {
    std::size_t n = read_at(old_memo_fd, chunk.data(), chunk.size(), at);
    if (n == 0) break;
    write_at(to, chunk.data(), n, at);
    at += n;
  }
  truncate_file(to, at);
  // Reopen so the copied header (next free block, block size) is the one in force.
  Fd again = open_file(memo_native_, true);
  if (!again) cannot_create(name_);
  memo_.reset();
  memo_.emplace(std::move(again), name_, false, 0, 0);
}

void TableBuilder::add_row(const char* bytes) {
  std::memcpy(add_row(), bytes, structure_.record_length());
}

// The row is counted at once and its bytes start out uninitialized, so the caller must fill the
// whole record before the next call, which may write the buffer out and reuse it. With
// 400,000-byte records and a capacity of 1,048,576, the third call needs 1,200,001 bytes, so it
// first writes two rows and then returns the buffer's start.
char* TableBuilder::add_row() {
  const std::size_t length = structure_.record_length();
  // One byte stays free for the end-of-file mark.
  if (buffer_used_ + length + 1 > buffer_capacity_) write_buffer();
  char* row = buffer_.get() + buffer_used_;
  buffer_used_ += length;
  ++rows_;
  return row;
}

void TableBuilder::write_buffer() {
  write_at(table_fd_.get(), buffer_.get(), buffer_used_, header_length_ + written_);
  // Start writing the block to disk now, so the sync before the swap has little left to wait
  // for (a hint: the sync itself is checked).
  ::sync_file_range(table_fd_.get(), static_cast<off_t>(header_length_ + written_),
                    static_cast<off_t>(buffer_used_), SYNC_FILE_RANGE_WRITE);
  written_ += buffer_used_;
  buffer_used_ = 0;
}

Fd TableBuilder::finish() {
  // Fits without a check because add_row() keeps one byte free.
  buffer_[buffer_used_++] = '\x1A';
  write_buffer();
  // Must come out as long as the header measured in the constructor, or it would overlap the first
  // row or leave a gap.
  write_at(table_fd_.get(), serialize_header(structure_, rows_, flags_), 0);
  memo_.reset();
  host::fault_point("structure.built");
  return std::move(table_fd_);
}

}  // namespace xbase::detail
