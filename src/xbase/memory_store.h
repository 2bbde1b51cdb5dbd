/*
 * Answers the table interface from memory, so the calls that deal with files, other users or stale
 * reads have nothing to do. The store is its own memo source and sink, but by private inheritance:
 * callers reach those roles only through memos() and memo_sink(). Block numbers index the memo
 * list and are not file positions.
 */
#pragma once
// Records of a cursor, kept in memory in the same layout as a table file.
#include <string>
#include <vector>

#include "xbase/table_store.h"

namespace xbase::detail {

class MemoryStore final : public TableStore, private MemoSource, private MemoSink {
 public:
  explicit MemoryStore(Structure structure) : structure_(std::move(structure)) {}

  const Structure& structure() const override { return structure_; }
  Structure& mutable_structure() override { return structure_; }
  bool exclusive() const override { return true; }
  std::uint8_t table_flags() const override { return flags_; }
  void set_table_flags(std::uint8_t flags) override { flags_ = flags; }
  std::uint32_t count() const override { return count_; }
  std::uint32_t refresh_count() override { return count_; }
  // All rows are contiguous, so the run reaches from this record to the last: with 10 rows, record
  // 4 gives 7. A record number above the count would give a wrong run.
  const char* record(std::uint32_t recno, bool, std::uint32_t& run) override {
    run = count_ - recno + 1;
    return at(recno);
  }
  using TableStore::record;
  // Needs no separate buffer as a file does: reading another row leaves earlier pointers valid.
  const char* record_aside(std::uint32_t recno) override { return at(recno); }
  void write(std::uint32_t recno, const char* bytes) override;
  std::uint32_t append(const char* bytes) override;
  void forget_reads() override {}
  const MemoSource* memos() const override { return this; }
  MemoSink* memo_sink() override { return this; }
  void refresh_counters() override {}
  void store_counter(std::size_t, std::int32_t) override {}
  // Locks always succeed, since no one else can open these rows.
  bool lock_header(int, int) override { return true; }
  void unlock_header() override {}
  bool lock_record(std::uint32_t, int, int) override { return true; }
  void unlock_record(std::uint32_t) override {}
  bool lock_file(int, int) override { return true; }
  void unlock_all() override {}
  void flush() override {}

 private:
  const char* at(std::uint32_t recno) const;
  std::string read(std::uint32_t block) const override;
  std::uint32_t write_memo(std::uint32_t old_block, std::string_view data, MemoKind kind) override;

  Structure structure_;
  std::uint8_t flags_ = 0;
  std::vector<char> rows_;
  std::uint32_t count_ = 0;
  // Replaced memos keep their place and none are removed, so block numbers held by rows stay good.
  std::vector<std::string> memos_;  // block n is memos_[n - 1]
};

}  // namespace xbase::detail
