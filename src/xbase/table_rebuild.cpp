#include "xbase/table_rebuild.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/win_path.h"
#include "xbase/dbf_header.h"
#include "xbase/error.h"
#include "host/fault.h"
#include "xbase/file_lock.h"

namespace xbase::detail {

namespace {

std::string new_name(const std::string& native) {
  return native + "~new";
}
std::string marker_name(const std::string& native) {
  return native + "~swap";
}

bool exists(const std::string& native) {
  struct stat st {};
  return ::stat(native.c_str(), &st) == 0;
}

std::string folder_of(const std::string& native) {
  auto slash = native.rfind('/');
  return slash == std::string::npos ? std::string(".") : native.substr(0, slash + 1);
}

void rename_over(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0)
    throw Error(condition::write_error, "Error writing to file.");
}

[[noreturn]] void cannot_create(const std::string& name) {
  throw Error(condition::access_denied, "File access is denied: " + name + ".");
}

}  // namespace

std::string memo_path_of(const std::string& path) {
  std::string ext = host::winpath::extension(path);
  bool lower = !ext.empty() && ext[0] >= 'a' && ext[0] <= 'z';
  return host::winpath::parent(path) + host::winpath::stem(host::winpath::file_name(path)) +
         (lower ? ".fpt" : ".FPT");
}

void recover_interrupted_change(const std::string& table_native, const std::string& memo_native) {
  const std::string marker = marker_name(table_native);
  const bool marked = exists(marker);
  if (!marked && !exists(new_name(table_native)) && !exists(new_name(memo_native))) return;
  // Only while nobody has the table open: a change in progress holds it exclusively.
  Fd fd = open_file(table_native, true);
  if (fd && !try_lock(fd.get(), lock_region::use, 1, LockKind::write)) return;
  if (marked) {
    if (exists(new_name(memo_native))) rename_over(new_name(memo_native), memo_native);
    if (exists(new_name(table_native))) rename_over(new_name(table_native), table_native);
    sync_folder(folder_of(table_native));
    ::unlink(marker.c_str());
  } else {
    ::unlink(new_name(table_native).c_str());
    ::unlink(new_name(memo_native).c_str());
  }
  sync_folder(folder_of(table_native));
}

TableBuilder::TableBuilder(std::string table_native, std::string memo_native,
                           std::string table_name, Structure structure, std::uint8_t table_flags)
    : table_native_(std::move(table_native)),
      memo_native_(std::move(memo_native)),
      name_(std::move(table_name)),
      structure_(std::move(structure)),
      flags_(table_flags) {
  table_fd_ = create_file(new_name(table_native_), true);
  if (!table_fd_) cannot_create(name_);
  header_length_ = serialize_header(structure_, 0, flags_).size();
  if (structure_.has_memo()) {
    Fd memo_fd = create_file(new_name(memo_native_), true);
    if (!memo_fd) cannot_create(name_);
    MemoFile::initialize(memo_fd.get());
    memo_.emplace(std::move(memo_fd), name_, false, 0, 0);
  }
  buffer_capacity_ = std::max<std::size_t>(4u << 20, structure_.record_length() + 1);
  buffer_ = std::make_unique_for_overwrite<char[]>(buffer_capacity_);
}

TableBuilder::~TableBuilder() {
  if (swapped_) return;
  ::unlink(new_name(table_native_).c_str());
  ::unlink(new_name(memo_native_).c_str());
}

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
  Fd again = open_file(new_name(memo_native_), true);
  if (!again) cannot_create(name_);
  memo_.reset();
  memo_.emplace(std::move(again), name_, false, 0, 0);
}

void TableBuilder::add_row(const char* bytes) {
  std::memcpy(add_row(), bytes, structure_.record_length());
}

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
  // for.
  ::sync_file_range(table_fd_.get(), static_cast<off_t>(header_length_ + written_),
                    static_cast<off_t>(buffer_used_), SYNC_FILE_RANGE_WRITE);
  written_ += buffer_used_;
  buffer_used_ = 0;
}

Fd TableBuilder::swap_in() {
  buffer_[buffer_used_++] = '\x1A';
  write_buffer();
  write_at(table_fd_.get(), serialize_header(structure_, rows_, flags_), 0);
  sync_file(table_fd_.get());
  if (memo_) memo_->flush();
  host::fault_point("structure.built");

  if (!try_lock(table_fd_.get(), lock_region::use, 1, LockKind::write)) cannot_create(name_);
  const std::string folder = folder_of(table_native_);
  {
    Fd marker = create_file(marker_name(table_native_), true);
    if (!marker) cannot_create(name_);
  }
  sync_folder(folder);
  host::fault_point("structure.marked");
  if (memo_) rename_over(new_name(memo_native_), memo_native_);
  host::fault_point("structure.swapping");
  rename_over(new_name(table_native_), table_native_);
  if (!memo_) ::unlink(memo_native_.c_str());
  sync_folder(folder);
  ::unlink(marker_name(table_native_).c_str());
  sync_folder(folder);
  swapped_ = true;
  memo_.reset();
  return std::move(table_fd_);
}

}  // namespace xbase::detail
