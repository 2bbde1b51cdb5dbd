// Table operations that rewrite the whole table: creation, pack, zap and structure changes.
#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>

#include <fcntl.h>

#include "host/fault.h"
#include "host/files.h"
#include "host/replacement.h"
#include "host/win_path.h"
#include "xbase/dbf_header.h"
#include "xbase/error.h"
#include "xbase/file_lock.h"
#include "xbase/file_store.h"
#include "xbase/memory_store.h"
#include "xbase/structure_change.h"
#include "xbase/table.h"
#include "xbase/table_rebuild.h"
#include "xbase/table_state.h"

namespace xbase {

namespace {

[[noreturn]] void exclusive_required() {
  throw Error(condition::exclusive_required, "File must be opened exclusively.");
}

// How one column of the new table gets its value.
struct ColumnPlan {
  std::optional<std::size_t> source;  // column of the old table
  bool same_bytes = false;            // the stored bytes carry over unchanged
  bool becomes_autoinc = false;       // numbered from the highest value plus one
  bool numbered = false;              // a new autoincrementing column: rows are numbered
  bool null = false;                  // a new column that takes nulls: rows hold null
  bool resized_text = false;          // a character column of another width
};

// Nullability is left out on purpose: null flags sit in a column of their own, so a column that
// only gains or loses nulls keeps its bytes, and copy_bit() sees to the flag.
bool same_layout(const Field& a, const Field& b) {
  return a.type == b.type && a.width == b.width && a.decimals == b.decimals && a.binary == b.binary;
}

// Copies one null-flag or varlength bit between two rows whose flag columns may sit at different
// offsets. A negative bit number means the column has no such bit: without one in the new table
// there is nothing to do, and without one in the old table the new bit is cleared. Bit 10, for
// example, lies in byte 1 of the flags under mask 4.
void copy_bit(const Structure& from, int from_bit, const char* from_row, const Structure& to,
              int to_bit, char* to_row) {
  if (to_bit < 0) return;
  bool on = false;
  if (from_bit >= 0) {
    const auto byte = static_cast<unsigned char>(
        from_row[from.null_flags()->offset + static_cast<unsigned>(from_bit / 8)]);
    on = (byte >> (from_bit % 8)) & 1;
  }
  auto& byte = reinterpret_cast<unsigned char&>(
      to_row[to.null_flags()->offset + static_cast<unsigned>(to_bit / 8)]);
  const auto mask = static_cast<unsigned char>(1u << (to_bit % 8));
  byte = static_cast<unsigned char>(on ? byte | mask : byte & ~mask);
}

// A character column's bytes moved into a column of another width when they are plain ASCII,
// which the conversion through a value leaves as they are: cut, or padded with blanks. False
// for other bytes, which take the conversion.
bool resize_ascii_text(const Field& from, const char* from_row, const Field& to, char* to_row) {
  const char* bytes = from_row + from.offset;
  const auto width = static_cast<std::size_t>(from.width);
  // Gathers the top bits of all the bytes, eight at a time and the rest singly, so one test at the
  // end tells whether any byte is outside ASCII. A width of 10 takes one word and two single
  // bytes. Nothing is written to the new row before that test, so a false return leaves it
  // untouched for the conversion.
  std::uint64_t high = 0;
  std::size_t i = 0;
  for (; i + 8 <= width; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes + i, 8);
    high |= word;
  }
  for (; i < width; ++i) high |= static_cast<unsigned char>(bytes[i]);
  if (high & 0x8080808080808080ull) return false;
  const auto to_width = static_cast<std::size_t>(to.width);
  // From width 10 to 6 the first 6 bytes are kept and no blanks follow; from 6 to 10 all 6 are
  // kept and 4 blanks fill the rest.
  const std::size_t kept = std::min(width, to_width);
  std::memcpy(to_row + to.offset, bytes, kept);
  std::memset(to_row + to.offset + kept, ' ', to_width - kept);
  return true;
}

// Where the new table file and memo file of a rewrite are written: staged beside the old ones.
struct StagedFiles {
  std::string table;        // Windows path
  std::string native;       // of the table file
  std::string memo_native;  // empty when the new table has no memo file
};

// Registers the table file, and the memo file if there is one, with the one replacement. When the
// new structure has no memo column but a memo file lies beside the table, as after dropping the
// last memo column, its removal is staged too, so it goes together with the old table file.
StagedFiles stage_files(const host::FileSystem& files, host::FileReplacement& replacement,
                        const std::string& path, const Structure& structure) {
  StagedFiles staged;
  staged.table = replacement.stage(path);
  staged.native = files.native(staged.table);
  const std::string memo = detail::memo_path_of(path);
  if (structure.has_memo())
    staged.memo_native = files.native(replacement.stage(memo));
  else if (files.file_exists(memo))
    replacement.stage_removal(memo);
  return staged;
}

// Memos written into a memory store or the new memo file of a rebuild.
class BuilderMemos final : public detail::MemoSink {
 public:
  explicit BuilderMemos(detail::MemoFile* file) : file_(file) {}
  std::uint32_t write_memo(std::uint32_t, std::string_view data, detail::MemoKind kind) override {
    return file_->append(data, kind);
  }

 private:
  detail::MemoFile* file_;
};

}  // namespace

Table Table::create(const host::FileSystem& files, std::string_view path,
                    const std::vector<FieldSpec>& columns, const Environment& env, bool overwrite) {
  Structure structure = Structure::from_specs(columns);
  auto state = std::make_unique<State>();
  state->path = files.absolute(path);
  state->name = host::winpath::stem(host::winpath::file_name(state->path));
  state->files = &files;
  state->env = &env;
  state->native_path = files.native(state->path);
  state->memo_native_path = files.native(detail::memo_path_of(state->path));
  // Declared outside the block below so that the use lock on the file being replaced lasts until
  // the new one has taken its place.
  detail::Fd old;
  if (files.file_exists(state->path)) {
    if (!overwrite)
      throw Error(condition::file_exists,
                  "File " + host::winpath::file_name(state->path) + " already exists.");
    // Nobody may hold the table being replaced.
    old = detail::open_file(state->native_path, true);
    if (old && !detail::try_lock(old.get(), detail::lock_region::use, 1, detail::LockKind::write))
      throw Error(condition::file_in_use_other,
                  "File is in use by another user: " + state->name + ".");
  }
  host::FileReplacement replacement(files, detail::rebuild_base(state->path));
  // Must come before the builder is made: staging asks the structure whether it has memos, and the
  // builder then takes the structure over by move.
  const StagedFiles staged = stage_files(files, replacement, state->path, structure);
  detail::TableBuilder builder(staged.native, staged.memo_native, state->name, std::move(structure),
                               0);
  detail::Fd fd = builder.finish();
  detail::commit(replacement);
  // The store is given the final memo path, not the staged one, since the commit has put the files
  // under their own names by now.
  state->store = detail::FileStore::adopt(std::move(fd), state->memo_native_path, state->name,
                                          {env.lock_retries, env.lock_retry_ms});
  Table table(std::move(state));
  table.go_top();
  return table;
}

// Rebuilds with the same structure, leaving out the rows marked deleted. Memos are written anew
// one by one, so only those of the kept rows reach the new memo file.
void Table::pack() {
  if (!exclusive()) exclusive_required();
  rebuild(structure(), false, true, nullptr);
}

// Rebuilds with the same structure and no rows. Autoincrement counters carry over, so numbering
// goes on from where it was and does not restart.
void Table::zap() {
  if (!exclusive()) exclusive_required();
  rebuild(structure(), true, false, nullptr);
}

// Applies drops first, then alterations, then additions, each against the column list as it stands
// by then. An alteration of a column dropped in the same change therefore throws field_not_found,
// while a column may be dropped and added again under its name. Rows marked deleted are kept with
// their mark.
void Table::alter(const StructureChange& change, cdx::BuildMemory* memory) {
  if (!exclusive()) exclusive_required();
  std::vector<FieldSpec> specs;
  for (const Field& f : structure().fields()) specs.push_back(f.spec());
  auto position = [&](const std::string& name) -> std::size_t {
    for (std::size_t i = 0; i < specs.size(); ++i)
      if (host::winpath::iequals(specs[i].name, name)) return i;
    throw Error(condition::field_not_found, "Column '" + name + "' is not found.");
  };
  for (const std::string& name : change.drop)
    specs.erase(specs.begin() + static_cast<long>(position(name)));
  for (const auto& alter : change.alter) specs[position(alter.name)] = alter.to;
  for (const FieldSpec& add : change.add) specs.push_back(add);
  rebuild(Structure::from_specs(specs), true, true, &change, memory);
}

// The common path of pack, zap and alter: plan each column, write the new rows beside the old
// table, let the observers build what belongs to them, and only then swap. Up to the swap the old
// store stays the table's store, so an exception before it leaves the table on its old rows.
void Table::rebuild(const Structure& target_in, bool keep_deleted, bool keep_rows,
                    const StructureChange* change, cdx::BuildMemory* build_memory) {
  State& s = *state_;
  s.store->flush();
  const Structure old = s.store->structure();
  // A copy, because counters are set on it below, and pack and zap pass in the structure of the
  // very store being replaced.
  Structure target = target_in;

  // Where each new column comes from: by name, or through an alteration's old name.
  std::vector<ColumnPlan> plans(target.size());
  for (std::size_t i = 0; i < target.size(); ++i) {
    const Field& to = target[i];
    std::string source_name = to.name;
    bool added = false;
    if (change) {
      for (const auto& alter : change->alter)
        if (host::winpath::iequals(alter.to.name, to.name)) source_name = alter.name;
      for (const auto& add : change->add)
        if (host::winpath::iequals(add.name, to.name)) added = true;
    }
    ColumnPlan& plan = plans[i];
    // An added column gets no source even if the old table has one of that name: a column dropped
    // and added again starts afresh and does not take over the old values.
    if (!added) plan.source = old.find(source_name);
    if (plan.source) {
      const Field& from = old[*plan.source];
      // A memo column's bytes are a block number in the old memo file. They mean nothing in a
      // newly written one, so such a column is not copied as bytes unless the memo file is copied
      // whole, as decided further down.
      plan.same_bytes = same_layout(from, to) && !from.is_memo_like();
      plan.becomes_autoinc = to.autoincrement() && !from.autoincrement();
      plan.resized_text = !plan.same_bytes && from.type == FieldType::character &&
                          to.type == FieldType::character && from.binary == to.binary &&
                          !from.nullable && !to.nullable;
      // A column that stays autoincrementing keeps its counter.
      if (to.autoincrement() && from.autoincrement()) target.set_counter(i, from.autoinc_next);
    } else {
      plan.numbered = to.autoincrement();
      plan.null = to.nullable && !plan.numbered;
    }
  }
  // Memo columns that carry over unchanged keep their blocks when the memo file is copied
  // whole; a pack compacts it instead.
  bool copy_memo_file =
      keep_rows && keep_deleted && old.has_memo() && target.has_memo() && !s.cursor;
  // A single memo column that is new or changes its layout rules out the whole copy; then the
  // memos of all columns are read and written one by one.
  if (copy_memo_file) {
    for (std::size_t i = 0; i < target.size(); ++i) {
      if (!target[i].is_memo_like()) continue;
      if (!plans[i].source || !same_layout(old[*plans[i].source], target[i]))
        copy_memo_file = false;
    }
  }
  // With the memo file copied as it is, the block numbers in the rows stay valid and can be copied
  // like any other bytes.
  if (copy_memo_file) {
    for (std::size_t i = 0; i < target.size(); ++i)
      if (target[i].is_memo_like()) plans[i].same_bytes = true;
  }

  std::unique_ptr<host::FileReplacement> replacement;
  StagedFiles staged;
  std::optional<detail::TableBuilder> builder;
  std::unique_ptr<detail::MemoryStore> memory;
  detail::MemoSink* sink = nullptr;
  std::optional<BuilderMemos> builder_memos;
  // A cursor is rebuilt in a second memory store, a file table in staged files. From here on
  // exactly one of `memory` and `builder` is set, and the row loop chooses by `memory`.
  if (s.cursor) {
    memory = std::make_unique<detail::MemoryStore>(target);
    sink = memory->memo_sink();
  } else {
    replacement = std::make_unique<host::FileReplacement>(*s.files, detail::rebuild_base(s.path));
    staged = stage_files(*s.files, *replacement, s.path, target);
    builder.emplace(
        staged.native, staged.memo_native, s.name, target,
        static_cast<std::uint8_t>(s.store->table_flags() & detail::table_flag::structural_index));
    if (builder->memo()) {
      if (copy_memo_file) {
        auto* file_store = static_cast<detail::FileStore*>(s.store.get());
        builder->copy_memo_file(file_store->memo_file()->fd());
      }
      builder_memos.emplace(builder->memo());
      sink = &*builder_memos;
    }
  }

  // Wider than the 32-bit values it collects, so the starting minimum can't be mistaken for a
  // value and marks a column for which no row was seen.
  std::vector<std::int64_t> highest(target.size(), std::numeric_limits<std::int64_t>::min());
  std::vector<std::int32_t> numbers(target.size());
  for (std::size_t i = 0; i < target.size(); ++i) numbers[i] = target[i].autoinc_next;

  // Columns whose bytes carry over are copied as runs of bytes; the others go through values.
  struct Segment {
    std::uint32_t from, to, length;
  };
  std::vector<Segment> segments;
  std::vector<std::size_t> slow;
  // When neither table has null flags there are no bits to carry, and columns with unchanged bytes
  // can skip the per-column loop altogether.
  const bool bits = old.null_flags().has_value() || target.null_flags().has_value();
  for (std::size_t i = 0; i < target.size(); ++i) {
    const ColumnPlan& plan = plans[i];
    if (plan.same_bytes) {
      const Field& f = old[*plan.source];
      const auto width = static_cast<std::uint32_t>(target[i].width);
      // A column that follows the previous segment without a gap in both layouts extends it. Two
      // columns of widths 10 and 5 at offsets 1 and 11 in the old and the new row become one copy
      // of 15 bytes.
      if (!segments.empty() && segments.back().from + segments.back().length == f.offset &&
          segments.back().to + segments.back().length == target[i].offset)
        segments.back().length += width;
      else
        segments.push_back({f.offset, target[i].offset, width});
      // Such a column is in both lists: its segment moves the bytes, and the slow pass only
      // carries its bits or tracks its highest value.
      if (bits || plan.becomes_autoinc) slow.push_back(i);
    } else if (plan.source || plan.numbered || plan.null) {
      slow.push_back(i);
    }
  }

  // Each new row starts as a blank one, and the carried-over bytes go over it.
  const std::string blank = detail::blank_record(target);
  std::string memory_row = blank;
  const std::uint32_t count = keep_rows ? s.store->count() : 0;
  const std::uint32_t halfway = count / 2;
  std::vector<TableObserver*> watching;
  for (const auto& observer : s.observers)
    if (observer->rewriting(*this, target, count, build_memory)) watching.push_back(observer.get());
  // The loop below passes this fault point once, at the row after the middle one (row 3 of 5).
  // Without rows it never runs, so the point is passed here.
  if (count == 0) host::fault_point("structure.copy");
  // The old rows are read in large blocks; a cursor's are in memory already.
  auto* file_store = s.cursor ? nullptr : static_cast<detail::FileStore*>(s.store.get());
  std::vector<char> block;
  // At least one row per read, even when a record is longer than the block size.
  const auto block_rows = static_cast<std::uint32_t>(
      std::max<std::size_t>(1, detail::rebuild_block_bytes / old.record_length()));
  std::uint32_t run = 0;
  const char* from = nullptr;
  // `run` counts the old rows still lying ahead at `from`. Both move in the loop header, so a
  // skipped row advances them as well; when the run is used up, the next rows are fetched.
  for (std::uint32_t recno = 1; recno <= count; ++recno, --run, from += old.record_length()) {
    if (recno == halfway + 1) host::fault_point("structure.copy");
    if (run == 0) {
      if (file_store) {
        run = file_store->read_rows(recno, block_rows, block);
        from = block.data();
      } else {
        from = s.store->record(recno, true, run);
      }
    }
    if (!keep_deleted && from[0] == '*') continue;
    char* row = memory ? memory_row.data() : builder->add_row();
    // Needed for each row: for a cursor the same buffer serves all rows and still holds the
    // previous one's values.
    std::memcpy(row, blank.data(), blank.size());
    if (from[0] == '*') row[0] = '*';
    for (const Segment& segment : segments)
      std::memcpy(row + segment.to, from + segment.from, segment.length);
    // Runs after the segments because a column that becomes autoincrementing is decoded from the
    // new row, which must hold its bytes by then.
    for (std::size_t i : slow) {
      const Field& to = target[i];
      const ColumnPlan& plan = plans[i];
      if (plan.numbered) {
        // With a next value of 10 and a step of 5 the rows get 10, 15 and so on, and after two
        // rows the counter is left at 20. Rows marked deleted are numbered too.
        detail::encode(target, to, Value(numbers[i]), row, nullptr);
        numbers[i] += to.autoinc_step;
        continue;
      }
      if (plan.null) {
        detail::encode(target, to, Value::null(), row, nullptr);
        continue;
      }
      const Field& f = old[*plan.source];
      if (plan.same_bytes) {
        copy_bit(old, f.null_bit, from, target, to.null_bit, row);
        copy_bit(old, f.varlength_bit, from, target, to.varlength_bit, row);
      } else if (plan.resized_text && resize_ascii_text(f, from, to, row)) {
        // Done without going through a value.
      } else {
        // The old value is read with the old memos and written through the sink into the new ones.
        // If the value can't be converted, the column stays blank and the rebuild goes on.
        Value value = detail::decode(old, f, from, s.store->memos(), s.name);
        if (auto converted = detail::convert(value, to))
          detail::encode(target, to, *converted, row, sink);
      }
      if (plan.becomes_autoinc) {
        const auto v =
            static_cast<std::int32_t>(detail::decode(target, to, row, nullptr, s.name).integer());
        highest[i] = std::max<std::int64_t>(highest[i], v);
      }
    }
    // Called only once the row is complete, with its bytes in the new layout.
    for (TableObserver* observer : watching) observer->rewritten_row(*this, row);
    if (memory) memory->append(row);
  }
  // Counters are settled after the loop, as they depend on the rows. A column that became
  // autoincrementing continues after its highest value, so 41 gives 42, and starts at 1 without
  // rows. One that already was autoincrementing keeps its old counter.
  Structure& built = memory ? memory->mutable_structure() : builder->structure();
  for (std::size_t i = 0; i < target.size(); ++i) {
    if (plans[i].numbered) built.set_counter(i, numbers[i]);
    if (plans[i].becomes_autoinc)
      built.set_counter(i, highest[i] == std::numeric_limits<std::int64_t>::min()
                               ? 1
                               : static_cast<std::int32_t>(highest[i] + 1));
    else if (target[i].autoincrement() && plans[i].source)
      built.set_counter(i, target[i].autoinc_next);
  }

  // The new rows as a table of their own, for the layers above to build what goes with them;
  // only then does anything take the old one's place.
  auto next = std::make_unique<State>();
  next->name = s.name;
  next->files = s.files;
  next->env = s.env;
  next->cursor = s.cursor;
  if (memory) {
    memory->set_table_flags(s.store->table_flags());
    next->store = std::move(memory);
    // A temporary table around the new store, so that observers can work with it as with any
    // other. Its store is taken back out once they are done.
    Table rebuilt(std::move(next));
    stage_beside(rebuilt, nullptr);
    for (const auto& observer : s.observers) observer->swapping(*this);
    s.store = std::move(rebuilt.state_->store);
  } else {
    detail::Fd fd = builder->finish();
    next->path = staged.table;
    next->native_path = staged.native;
    next->memo_native_path = staged.memo_native;
    // A second descriptor of the same open file: it shares the exclusive use lock, which
    // stays with `fd` when the staged table closes.
    detail::Fd second(::fcntl(fd.get(), F_DUPFD_CLOEXEC, 0));
    if (!second) throw Error(condition::write_error, "Error writing to file.");
    next->store = detail::FileStore::adopt(std::move(second), staged.memo_native, s.name,
                                           {s.env->lock_retries, s.env->lock_retry_ms});
    {
      Table rebuilt(std::move(next));
      stage_beside(rebuilt, &*replacement);
      // The staged table is closed before its files are moved to their final names.
      rebuilt.close();
    }
    host::fault_point("structure.staged");
    detail::prepare(*replacement);
    // The last call observers get while the old rows are still in place.
    for (const auto& observer : s.observers) observer->swapping(*this);
    detail::swap_in(*replacement);
    // When tidying is deferred, the replacement is kept unfinished and the originals stay until
    // tidy().
    if (s.defer_tidying) {
      s.swapped.push_back(std::move(replacement));
    } else {
      replacement->finish();
    }
    // `file_store` and the old memo source point into the store released here, so nothing below
    // may use them.
    s.store.reset();
    s.store = detail::FileStore::adopt(std::move(fd), s.memo_native_path, s.name,
                                       {s.env->lock_retries, s.env->lock_retry_ms});
  }
  // These locks were noted by record number against the old store, and after a pack the same
  // number can mean another row.
  s.locked.clear();
  s.file_locked = false;
  // The state keeps pointers taken from the store, such as the structure and the current record.
  // They must be renewed before observers or go_top() use the table.
  bind_store();
  for (const auto& observer : s.observers) observer->rebuilt(*this);
  go_top();
}

void Table::defer_tidying(bool defer) {
  state_->defer_tidying = defer;
}

void Table::tidy() {
  // The state can be gone, for instance after the table was moved from; then there is nothing to
  // tidy.
  if (state_) state_->swapped.clear();
}

void Table::stage_beside(Table& staged, host::FileReplacement* replacement) {
  // For a cursor `replacement` is null, as there are no files to stage anything with.
  for (const auto& observer : state_->observers) observer->rebuilding(*this, staged, replacement);
}

// This and the two functions below rewrite the whole table on each call. Several changes put into
// one StructureChange cost a single rewrite.
void add_column(Table& table, const FieldSpec& column) {
  StructureChange change;
  change.add.push_back(column);
  table.alter(change);
}

void alter_column(Table& table, const std::string& name, const FieldSpec& to) {
  StructureChange change;
  // `to` carries the column's new name as well, so a name other than `name` renames it and keeps
  // its values.
  change.alter.push_back({name, to});
  table.alter(change);
}

void drop_column(Table& table, const std::string& name) {
  StructureChange change;
  change.drop.push_back(name);
  table.alter(change);
}

}  // namespace xbase
