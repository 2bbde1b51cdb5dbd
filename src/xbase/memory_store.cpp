/*
 * Keeps rows end to end in one buffer and memos as separate strings, both numbered from 1.
 */
#include "xbase/memory_store.h"

#include <cstring>

#include "xbase/error.h"

namespace xbase::detail {

// Record 3 of 20-byte rows starts at byte 40. The number is not checked, so it must lie in 1 to
// count_; an append may move the buffer and leave the pointer dangling.
const char* MemoryStore::at(std::uint32_t recno) const {
  return rows_.data() + std::size_t{recno - 1} * structure_.record_length();
}

void MemoryStore::write(std::uint32_t recno, const char* bytes) {
  std::memcpy(rows_.data() + std::size_t{recno - 1} * structure_.record_length(), bytes,
              structure_.record_length());
}

std::uint32_t MemoryStore::append(const char* bytes) {
  rows_.insert(rows_.end(), bytes, bytes + structure_.record_length());
  return ++count_;
}

std::string MemoryStore::read(std::uint32_t block) const {
  if (block == 0) return {};
  if (block > memos_.size()) throw Error(condition::damaged, "Memo block out of range.");
  return memos_[block - 1];
}

std::uint32_t MemoryStore::write_memo(std::uint32_t old_block, std::string_view data, MemoKind) {
  if (data.empty()) return 0;
  // A block number not in use is treated as a new memo, not as damage.
  if (old_block != 0 && old_block <= memos_.size()) {
    memos_[old_block - 1] = std::string(data);
    return old_block;
  }
  memos_.emplace_back(data);
  return static_cast<std::uint32_t>(memos_.size());
}

}  // namespace xbase::detail
