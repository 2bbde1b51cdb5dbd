#pragma once
// Where a table's records live: a DBF file (file_store.h) or memory (memory_store.h). The
// table above does navigation, conversions and notifications; a store only moves bytes,
// keeps the record count and the autoincrement counters, and holds the locks.
#include <cstdint>
#include <string>

#include "xbase/field.h"
#include "xbase/field_codec.h"
#include "xbase/record_view.h"

namespace xbase::detail {

class TableStore {
 public:
  virtual ~TableStore() = default;

  virtual const Structure& structure() const = 0;
  virtual bool exclusive() const = 0;
  virtual std::uint8_t table_flags() const = 0;
  virtual void set_table_flags(std::uint8_t flags) = 0;

  // Rows as last seen; refresh_count() asks the file again (rows other processes appended).
  virtual std::uint32_t count() const = 0;
  virtual std::uint32_t refresh_count() = 0;

  // The bytes of a record, valid until the next call that reads or writes. `sequential` says
  // a walk goes on from here (read ahead). `run` receives how many records from `recno` on lie
  // one after the other at the returned address.
  virtual const char* record(std::uint32_t recno, bool sequential, std::uint32_t& run) = 0;
  const char* record(std::uint32_t recno, bool sequential) {
    std::uint32_t run;
    return record(recno, sequential, run);
  }
  // The same through a second buffer, so reading aside keeps the current record's bytes.
  virtual const char* record_aside(std::uint32_t recno) = 0;
  virtual void write(std::uint32_t recno, const char* bytes) = 0;
  // Appends one record; in shared use the caller holds the header lock. Returns its number.
  virtual std::uint32_t append(const char* bytes) = 0;
  // Forgets what was read, so the next read sees other processes' writes.
  virtual void forget_reads() = 0;

  virtual const MemoSource* memos() const = 0;
  virtual MemoSink* memo_sink() = 0;

  // Autoincrement counters: re-read from the file (shared use) and stored back.
  virtual void refresh_counters() = 0;
  virtual void store_counter(std::size_t field, std::int32_t next) = 0;
  // The structure with the counters as they are now.
  virtual Structure& mutable_structure() = 0;

  // Locks; all succeed at once on exclusive tables and in memory. The header lock of an append
  // also takes the row to come, so that it waits for another open's file lock.
  virtual bool lock_header(int retries, int pause_ms) = 0;
  virtual void unlock_header() = 0;
  virtual bool lock_record(std::uint32_t recno, int retries, int pause_ms) = 0;
  virtual void unlock_record(std::uint32_t recno) = 0;
  virtual bool lock_file(int retries, int pause_ms) = 0;
  virtual void unlock_all() = 0;

  virtual void flush() = 0;
};

}  // namespace xbase::detail
