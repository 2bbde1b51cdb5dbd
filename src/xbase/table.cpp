/*
 * Moves through a table's rows, reads and writes them and takes locks, working on a store that is
 * either a file or memory. Reads go through fetch, which keeps a run of adjacent rows so that a
 * walk seldom has to ask the store. Moves go through step_from and position_on, which apply the
 * order, the filter and the hiding of deleted rows. Writes lock first, reread the row, change a
 * copy, and tell the observers before and after the store is written. Whenever the store is told
 * to forget its reads, the run must be forgotten too, or old bytes would be served.
 */
#include "xbase/table.h"

#include <algorithm>
#include <cstring>

#include "host/files.h"
#include "host/win_path.h"
#include "xbase/dbf_header.h"
#include "xbase/error.h"
#include "xbase/file_store.h"
#include "xbase/memory_store.h"
#include "xbase/table_rebuild.h"
#include "xbase/table_state.h"

namespace xbase {

namespace {

[[noreturn]] void end_of_file() {
  throw Error(condition::end_of_file, "End of file encountered.");
}

// Holds a record lock taken for one write and releases it after.
class WriteLock {
 public:
  WriteLock(detail::TableStore& store, std::uint32_t recno, const Environment& env,
            bool already_held)
      : store_(store), recno_(recno) {
    // Leaves taken_ false when the caller holds the lock already, so the destructor does not
    // release a lock that was meant to outlast this write.
    if (already_held || store.exclusive()) return;
    if (!store.lock_record(recno, env.lock_retries, env.lock_retry_ms))
      throw Error(condition::record_in_use_other, "Record is in use by another user.");
    taken_ = true;
  }
  ~WriteLock() {
    if (taken_) store_.unlock_record(recno_);
  }
  WriteLock(const WriteLock&) = delete;
  WriteLock& operator=(const WriteLock&) = delete;
  // Tells the writer that the lock is new and the row must be read again before it is changed.
  bool taken() const { return taken_; }

 private:
  detail::TableStore& store_;
  std::uint32_t recno_;
  bool taken_ = false;
};

}  // namespace

Table::Table(std::unique_ptr<State> state) : state_(std::move(state)) {
  bind_store();
}

// Caches what the hot paths need from the store. These pointers belong to the store, so this has
// to run again whenever the store is replaced, before any row is touched.
void Table::bind_store() {
  State& s = *state_;
  s.structure = &s.store->structure();
  s.memos = s.store->memos();
  s.record_length = s.structure->record_length();
  s.blank = detail::blank_record(*s.structure);
  // Zero rows makes the next fetch miss, whatever run_first holds.
  s.run_rows = 0;
}
// The source is left with a null state_, which is_open and close both check for.
Table::Table(Table&&) noexcept = default;
Table& Table::operator=(Table&& other) noexcept {
  if (this != &other) {
    // Closes the old table first, so its observers hear of it while its store is still open.
    close();
    state_ = std::move(other.state_);
  }
  return *this;
}
Table::~Table() {
  close();
}

// The table keeps pointers to `files` and `env`, so both must outlive it. Later changes to the
// environment take effect on the open table.
Table Table::open(const host::FileSystem& files, std::string_view path, OpenMode mode,
                  const Environment& env) {
  auto state = std::make_unique<State>();
  state->path = files.absolute(path);
  state->name = host::winpath::stem(host::winpath::file_name(state->path));
  state->files = &files;
  state->env = &env;
  state->native_path = files.native(state->path);
  state->memo_native_path = files.native(detail::memo_path_of(state->path));
  // Has to come before the store opens the file, so that the store reads the table as it stands
  // after recovery.
  detail::recover_interrupted_change(files, state->path, state->native_path);
  state->store =
      detail::FileStore::open(state->native_path, state->memo_native_path, state->name,
                              mode == OpenMode::exclusive, {env.lock_retries, env.lock_retry_ms});
  Table table(std::move(state));
  table.go_top();
  return table;
}

Table Table::cursor(std::string_view name, const std::vector<FieldSpec>& columns,
                    const Environment& env) {
  auto state = std::make_unique<State>();
  state->name = std::string(name);
  state->env = &env;
  state->cursor = true;
  state->store = std::make_unique<detail::MemoryStore>(Structure::from_specs(columns));
  Table table(std::move(state));
  table.go_top();
  return table;
}

const std::string& Table::name() const {
  return state_->name;
}
const std::string& Table::path() const {
  return state_->path;
}
bool Table::is_cursor() const {
  return state_->cursor;
}
bool Table::exclusive() const {
  return state_->store->exclusive();
}
const Structure& Table::structure() const {
  return *state_->structure;
}
const host::FileSystem* Table::files() const {
  return state_->files;
}
const Environment& Table::environment() const {
  return *state_->env;
}
void Table::set_environment(const Environment& env) {
  state_->env = &env;
}
bool Table::is_open() const {
  return state_ && state_->store;
}

// --- Position ------------------------------------------------------------------------------

std::uint32_t Table::record_count() const {
  return state_->store->refresh_count();
}
std::uint32_t Table::recno() const {
  return state_->recno;
}
bool Table::eof() const {
  return state_->eof;
}
bool Table::bof() const {
  return state_->bof;
}
bool Table::found() const {
  return state_->found;
}
void Table::set_found(bool found) {
  state_->found = found;
}

bool Table::visible(const RecordView& row) const {
  // Deleted rows are dropped first, so the filter is not called for a row that is hidden anyway.
  if (state_->env->deleted_hidden && row.deleted()) return false;
  if (state_->filter && !state_->filter(row)) return false;
  return true;
}

const char* Table::fetch(std::uint32_t recno, bool sequential) {
  State& s = *state_;
  // One unsigned comparison tests both ends of the run. With run_first 101 and run_rows 50, record
  // 120 gives 19 and hits, while record 100 wraps round to 4294967295 and misses.
  if (recno - s.run_first < s.run_rows)
    return s.run + std::size_t{recno - s.run_first} * s.record_length;
  std::uint32_t rows = 0;
  const char* bytes = s.store->record(recno, sequential, rows);
  s.run = bytes;
  s.run_first = recno;
  s.run_rows = rows;
  return bytes;
}

void Table::forget_run() {
  state_->run_rows = 0;
}

// The walk's next or previous record number, 0 past either end.
std::uint32_t Table::step_from(std::uint32_t recno, bool forward) {
  State& s = *state_;
  // With an order set, the order alone decides the neighbour; the record numbers then need not be
  // adjacent.
  if (s.order) return forward ? s.order->next(recno) : s.order->previous(recno);
  if (forward) {
    // Trusts the run or the last known count while they cover the next row. Only at the apparent
    // end is the store asked again, so rows added meanwhile by others are still reached.
    if (recno + 1 - s.run_first < s.run_rows || recno < s.store->count()) return recno + 1;
    return recno < s.store->refresh_count() ? recno + 1 : 0;
  }
  return recno > 1 ? recno - 1 : 0;
}

// Starts at `recno` and goes on in the given direction until a row is visible. The position
// changes only on success; on false the table is still where it was, and the caller decides
// between end and beginning of file.
bool Table::position_on(std::uint32_t recno, bool forward) {
  State& s = *state_;
  const Structure& structure = s.store->structure();
  const std::uint32_t length = structure.record_length();
  // With nothing to hide, the first row fetched is accepted without building a view of it.
  const bool plain = !s.env->deleted_hidden && !s.filter;
  while (recno != 0) {
    const char* bytes = fetch(recno, s.order == nullptr);
    if (plain ||
        visible(RecordView(structure, std::string_view(bytes, length), recno, s.store->memos()))) {
      s.recno = recno;
      s.current = bytes;
      s.eof = s.bof = false;
      return true;
    }
    recno = step_from(recno, forward);
  }
  return false;
}

void Table::at_end() {
  State& s = *state_;
  // One past the last row: a table of 10 rows reports record 11 at its end. The bof flag is left
  // to the caller.
  s.recno = s.store->count() + 1;
  s.current = nullptr;
  s.eof = true;
}

void Table::go_top() {
  State& s = *state_;
  // Starting over drops what was read earlier, so a new walk sees other users' changes.
  s.store->forget_reads();
  forget_run();
  const std::uint32_t count = s.store->refresh_count();
  const std::uint32_t first = s.order ? s.order->first() : (count > 0 ? 1 : 0);
  if (!position_on(first, true)) {
    at_end();
    // No visible row at all: both eof and bof are set, as for an empty table.
    s.bof = true;
  }
}

void Table::go_bottom() {
  State& s = *state_;
  s.store->forget_reads();
  forget_run();
  const std::uint32_t count = s.store->refresh_count();
  const std::uint32_t last = s.order ? s.order->last() : count;
  if (!position_on(last, false)) {
    at_end();
    s.bof = true;
  }
}

void Table::go_to(std::uint32_t recno) {
  State& s = *state_;
  // The count is refreshed only when the number lies beyond the known one. A row that is deleted
  // or filtered out can still be reached this way.
  if (recno == 0 || (recno > s.store->count() && recno > s.store->refresh_count()))
    throw Error(condition::record_out_of_range, "Record is out of range.");
  s.recno = recno;
  s.current = fetch(recno, false);
  s.eof = s.bof = false;
}

void Table::skip(int rows) {
  State& s = *state_;
  // The common step of a walk: the next record is already in memory.
  if (rows == 1 && !s.eof && !s.order && !s.filter) {
    const bool hide_deleted = s.env->deleted_hidden;
    for (std::uint32_t next = s.recno + 1; next - s.run_first < s.run_rows; ++next) {
      const char* bytes = s.run + std::size_t{next - s.run_first} * s.record_length;
      if (hide_deleted && bytes[0] == '*') continue;
      s.recno = next;
      s.current = bytes;
      s.bof = false;
      return;
    }
  }
  if (rows == 0) {
    // Moving by zero keeps the record but fetches its bytes again if the run was dropped.
    if (!s.eof) s.current = fetch(s.recno, false);
    return;
  }
  for (; rows > 0; --rows) {
    // Stepping off the last row is not an error; stepping on from there is. In a table of 3 rows,
    // skip(5) from row 1 ends quietly at eof, and the next skip(1) throws.
    if (s.eof) end_of_file();
    s.bof = false;
    if (!position_on(step_from(s.recno, true), true)) {
      at_end();
      return;
    }
  }
  for (; rows < 0; ++rows) {
    if (s.bof) throw Error(condition::beginning_of_file, "Beginning of file is encountered.");
    // One step back from the end is the last visible row, so go_bottom uses up one of the
    // requested steps.
    if (s.eof) {
      go_bottom();
      continue;
    }
    const std::uint32_t here = s.recno;
    if (!position_on(step_from(here, false), false)) {
      position_on(here, true);  // stays on the first row, as the platform does
      // The row may itself be hidden, for instance after go_to, and position_on would then pass it
      // by; its number and bytes are therefore set outright.
      s.current = fetch(here, false);
      s.recno = here;
      s.eof = false;
      s.bof = true;
      return;
    }
  }
}

// Calls `visit` for each visible row from the top until it returns false, which leaves the table
// on that row. With an order or a filter it takes one skip per row; otherwise it works in batches
// over the run.
void Table::scan(const std::function<bool(const RecordView&)>& visit) {
  State& s = *state_;
  go_top();
  while (!s.eof) {
    if (s.order || s.filter) {
      if (!visit(view())) return;
      skip();
      continue;
    }
    // Through the rows already in memory without asking the store; a visit that moves the
    // table or writes through it ends the batch, and the walk goes on from where it left off.
    const char* const run = s.run;
    const std::uint32_t first = s.run_first;
    const std::uint32_t rows = s.run_rows;
    const std::uint32_t length = s.record_length;
    const Structure& structure = *s.structure;
    const MemoSource* memos = s.memos;
    const bool hide_deleted = s.env->deleted_hidden;
    std::uint32_t recno = s.recno;
    const char* bytes = s.current;
    for (;;) {
      if (!visit(RecordView(structure, std::string_view(bytes, length), recno, memos))) return;
      // Compares the table's state with the batch's copies before `run` is used again, since the
      // visit may have caused other rows to be fetched or changed the position.
      if (s.run != run || s.run_rows != rows || s.recno != recno) break;
      std::uint32_t next = recno + 1;
      bytes = nullptr;
      for (; next - first < rows; ++next) {
        const char* candidate = run + std::size_t{next - first} * length;
        if (!(hide_deleted && candidate[0] == '*')) {
          bytes = candidate;
          break;
        }
      }
      if (bytes == nullptr) {
        // Stands on the last row of the run so that skip carries on behind it. If the run is 101
        // to 150 and the rows after 147 are all hidden, `next` ends at 151, the record becomes 150
        // and skip tries 151.
        s.recno = next - 1;
        break;
      }
      recno = next;
      s.recno = recno;
      s.current = bytes;
    }
    // A visit may itself have gone to the end, where skip would throw.
    if (!s.eof) skip();
  }
}

// The position is not moved; the new order counts from the next step on.
void Table::set_order(std::shared_ptr<RecordOrder> order) {
  state_->order = std::move(order);
}
const std::shared_ptr<RecordOrder>& Table::order() const {
  return state_->order;
}
void Table::set_filter(RowFilter filter) {
  state_->filter = std::move(filter);
}

// --- The current record ----------------------------------------------------------------------

RecordView Table::view() const {
  const State& s = *state_;
  // At the end of the file the view has no bytes but keeps the structure and the record number.
  if (s.current == nullptr) return RecordView(*s.structure, {}, s.recno, s.memos);
  return RecordView(*s.structure, std::string_view(s.current, s.record_length), s.recno, s.memos);
}

Value Table::get(std::size_t field) const {
  const State& s = *state_;
  if (s.current == nullptr) return view().get(field);
  return detail::decode(*s.structure, (*s.structure)[field], s.current, s.memos, s.name);
}

Value Table::get(std::string_view field) const {
  return get(state_->structure->index_of(field));
}

bool Table::deleted() const {
  return state_->current != nullptr && state_->current[0] == '*';
}

// Reads another row without moving the table: neither the run nor the current record is touched.
RecordView Table::read(std::uint32_t recno) const {
  const State& s = *state_;
  const Structure& structure = s.store->structure();
  if (recno == 0 || (recno > s.store->count() && recno > s.store->refresh_count()))
    throw Error(condition::record_out_of_range, "Record is out of range.");
  const char* bytes = s.store->record_aside(recno);
  return RecordView(structure, std::string_view(bytes, structure.record_length()), recno,
                    s.store->memos());
}

// --- Writes ----------------------------------------------------------------------------------

void Table::notify(bool before, const RowUpdate& update) {
  for (const auto& observer : state_->observers) {
    if (before)
      observer->changing(*this, update);
    else
      observer->changed(*this, update);
  }
}

void Table::fresh_copy(bool locked_now, std::string& into) {
  State& s = *state_;
  // A record just locked may have been changed by another process since it was read.
  if (locked_now) {
    s.store->forget_reads();
    forget_run();
  }
  s.current = fetch(s.recno, false);
  // A copy is needed because the fetched bytes belong to the store, and the write that follows may
  // alter them.
  into.assign(s.current, s.store->structure().record_length());
}

// The two copies of the record that a write works on: the table's own, kept from write to
// write, unless a layer above writes again while one is under way.
class Table::RowCopies {
 public:
  // If an observer writes to the same table during a write, `writing` is already set and the inner
  // write uses its own strings. Otherwise it would overwrite the rows that the outer RowUpdate
  // still refers to.
  explicit RowCopies(State& s) : s_(s), own_(!s.writing) {
    if (own_) s_.writing = true;
  }
  ~RowCopies() {
    if (own_) s_.writing = false;
  }
  RowCopies(const RowCopies&) = delete;
  RowCopies& operator=(const RowCopies&) = delete;
  std::string& before() { return own_ ? s_.row_before : before_; }
  std::string& after() { return own_ ? s_.row_after : after_; }

 private:
  State& s_;
  bool own_;
  std::string before_;
  std::string after_;
};

void Table::write_row(RowChange change, const std::string& before, const std::string& after) {
  State& s = *state_;
  const Structure& structure = s.store->structure();
  const RowUpdate update{change, s.recno, RecordView(structure, before, s.recno, s.store->memos()),
                         RecordView(structure, after, s.recno, s.store->memos())};
  notify(true, update);
  s.store->write(s.recno, after.data());
  // Fetched again after the write, so that `changed` observers find the new row as the current
  // one.
  s.current = fetch(s.recno, false);
  notify(false, update);
}

void Table::check_writable(std::size_t field) const {
  const Field& f = (*state_->structure)[field];
  // With autoinc_error off, an autoincrementing field can be assigned like the others.
  if (f.autoincrement() && state_->env->autoinc_error)
    throw Error(condition::read_only_field, "Field " + f.name + " is read-only.");
}

std::vector<std::size_t> Table::field_indexes(const std::vector<Assignment>& values) const {
  const Structure& structure = *state_->structure;
  std::vector<std::size_t> fields;
  fields.reserve(values.size());
  // Names often come in field order, so each search is given the position after the last match:
  // after field 4 the hint is 5.
  std::size_t hint = 0;
  for (const auto& [name, value] : values) {
    const auto index = structure.find(name, hint);
    if (!index) throw_field_not_found(name);
    check_writable(*index);
    fields.push_back(*index);
    hint = *index + 1;
  }
  return fields;
}

void Table::replace(std::string_view field, Value value) {
  replace(std::vector<Assignment>{{field, std::move(value)}});
}

void Table::replace(std::initializer_list<Assignment> values) {
  replace(std::vector<Assignment>(values));
}

void Table::replace(const std::vector<Assignment>& values) {
  if (state_->eof) end_of_file();
  // All names are looked up before a lock is taken, so one unknown name means that nothing is
  // written.
  const std::vector<std::size_t> fields = field_indexes(values);
  std::vector<const Value*> given;
  given.reserve(values.size());
  // Points into `values`, which stays alive through the call, so no value is copied.
  for (const auto& [name, value] : values) given.push_back(&value);
  replace_fields(fields, given);
}

void Table::replace(std::size_t field, Value value) {
  if (state_->eof) end_of_file();
  if (field >= state_->structure->size())
    throw Error(condition::variable_not_found, "Field number is out of range.");
  check_writable(field);
  const Value* given = &value;
  replace_fields({&field, 1}, {&given, 1});
}

void Table::replace_fields(std::span<const std::size_t> fields,
                           std::span<const Value* const> values) {
  State& s = *state_;
  const Structure& structure = *s.structure;
  // The lock is declared before the copies and so is released last, after the row has been written
  // and the observers told. The row is read only once the lock is held; otherwise a change made by
  // another user just before could be lost.
  WriteLock lock(*s.store, s.recno, *s.env, record_locked(s.recno));
  RowCopies copies(s);
  std::string& before = copies.before();
  std::string& after = copies.after();
  fresh_copy(lock.taken(), before);
  // Values are encoded into the copy, so a value that cannot be encoded leaves the stored row as
  // it was.
  after = before;
  for (std::size_t i = 0; i < values.size(); ++i)
    detail::encode(structure, structure[fields[i]], *values[i], after.data(), s.store->memo_sink());
  write_row(RowChange::replace, before, after);
}

void Table::append_blank() {
  append({});
}

// Adds one row at the end and makes it current. The header lock is held from before the count and
// counters are read until the observers have been told, so the record number and counter values
// stay this table's own.
void Table::append(const std::vector<Assignment>& values) {
  State& s = *state_;
  detail::TableStore& store = *s.store;
  Structure& structure = store.mutable_structure();
  const std::vector<std::size_t> fields = field_indexes(values);
  if (!store.lock_header(s.env->lock_retries, s.env->lock_retry_ms))
    throw Error(condition::file_in_use_other, "File is in use by another user: " + s.name + ".");
  // Releases the header lock on every way out, including an exception from encode or an observer.
  struct HeaderLock {
    detail::TableStore& store;
    ~HeaderLock() { store.unlock_header(); }
  } header_lock{store};

  // The count and counters held in memory may be old in shared use, so both are read again under
  // the lock.
  store.refresh_count();
  store.refresh_counters();
  std::string row = s.blank;
  std::vector<std::pair<std::size_t, std::int32_t>> counters;
  for (std::size_t i = 0; i < structure.size(); ++i) {
    const Field& f = structure[i];
    if (!f.autoincrement()) continue;
    // A field with next value 7 and step 2 puts 7 in the row and notes 9 as the next one. The
    // store gets the 9 only after the row has been appended, so a failed append uses up no number.
    detail::encode(structure, f, Value(f.autoinc_next), row.data(), nullptr);
    counters.emplace_back(i, f.autoinc_next + f.autoinc_step);
  }
  // Runs after the counters, so a value given for an autoincrementing field, where that is
  // allowed, replaces the generated one; the counter still moves on.
  for (std::size_t i = 0; i < values.size(); ++i)
    detail::encode(structure, structure[fields[i]], values[i].second, row.data(),
                   store.memo_sink());
  const std::uint32_t recno = store.count() + 1;
  const RowUpdate update{RowChange::append, recno, RecordView(structure, {}, recno, store.memos()),
                         RecordView(structure, row, recno, store.memos())};
  notify(true, update);
  // An observer may have fetched rows meanwhile, and a run read before the append does not hold
  // the new row.
  forget_run();
  store.append(row.data());
  for (const auto& [field, next] : counters) store.store_counter(field, next);
  s.recno = recno;
  s.current = fetch(recno, false);
  s.eof = s.bof = false;
  notify(false, update);
}

// Matches fields by name. Autoincrementing fields, fields the source lacks and values that do not
// convert are left out, so they get the counter's value or stay blank.
void Table::append_from(const RecordView& source) {
  const Structure& structure = *state_->structure;
  std::vector<Assignment> values;
  for (const Field& f : structure.fields()) {
    if (f.autoincrement()) continue;
    const auto from = source.structure().find(f.name);
    if (!from) continue;
    if (auto value = detail::convert(source.get(*from), f))
      values.emplace_back(f.name, std::move(*value));
  }
  append(values);
}

void Table::set_deleted_flag(bool deleted) {
  State& s = *state_;
  if (s.eof) end_of_file();
  WriteLock lock(*s.store, s.recno, *s.env, record_locked(s.recno));
  RowCopies copies(s);
  std::string& before = copies.before();
  std::string& after = copies.after();
  fresh_copy(lock.taken(), before);
  // A row already in the wanted state is not written, and the observers are not told.
  if ((before[0] == '*') == deleted) return;
  after = before;
  after[0] = deleted ? '*' : ' ';
  write_row(deleted ? RowChange::remove : RowChange::recall, before, after);
}

void Table::mark_deleted() {
  set_deleted_flag(true);
}
void Table::recall() {
  set_deleted_flag(false);
}

void Table::flush() {
  state_->store->flush();
}

// --- Locks -----------------------------------------------------------------------------------

bool Table::lock_record(std::uint32_t recno) {
  State& s = *state_;
  if (recno == 0 || recno > record_count())
    throw Error(condition::record_out_of_range, "Record is out of range.");
  // Without multilocks one record lock at a time is kept. The old ones go before the new one is
  // tried, so a failed attempt leaves none held.
  if (!s.env->multilocks && !record_locked(recno)) unlock_all();
  if (!s.store->lock_record(recno, s.env->lock_retries, s.env->lock_retry_ms)) return false;
  s.store->forget_reads();
  forget_run();
  // The row may have changed before the lock was granted, so the current record is read again
  // under it.
  if (!s.eof) s.current = fetch(s.recno, false);
  s.locked.insert(recno);
  return true;
}

bool Table::lock_file() {
  State& s = *state_;
  if (!s.store->lock_file(s.env->lock_retries, s.env->lock_retry_ms)) return false;
  s.store->forget_reads();
  forget_run();
  if (!s.eof) s.current = fetch(s.recno, false);
  s.file_locked = true;
  return true;
}

void Table::unlock_record(std::uint32_t recno) {
  state_->store->unlock_record(recno);
  state_->locked.erase(recno);
}

void Table::unlock_all() {
  state_->store->unlock_all();
  state_->locked.clear();
  state_->file_locked = false;
}

// Exclusive use and a file lock count as a lock on every record, which is why writes take no lock
// of their own then.
bool Table::record_locked(std::uint32_t recno) const {
  return exclusive() || state_->file_locked || state_->locked.count(recno) > 0;
}

bool Table::file_locked() const {
  return exclusive() || state_->file_locked;
}

// --- Layers above ------------------------------------------------------------------------------

void Table::attach(std::shared_ptr<TableObserver> observer) {
  state_->observers.push_back(std::move(observer));
}

// Compares addresses; an observer that is not attached is ignored.
void Table::detach(const TableObserver* observer) {
  auto& list = state_->observers;
  list.erase(
      std::remove_if(list.begin(), list.end(), [&](const auto& o) { return o.get() == observer; }),
      list.end());
}

bool Table::has_structural_index() const {
  return (state_->store->table_flags() & detail::table_flag::structural_index) != 0;
}

void Table::set_structural_index(bool present) {
  // The other flag bits are kept: with mask 1, flags 3 become 2 when the index goes and 3 again
  // when it comes back.
  std::uint8_t flags = state_->store->table_flags();
  flags = present ? flags | detail::table_flag::structural_index
                  : flags & static_cast<std::uint8_t>(~detail::table_flag::structural_index);
  state_->store->set_table_flags(flags);
}

void Table::close() {
  // Makes a second close, or one on a table that was moved from, do nothing.
  if (!state_ || !state_->store) return;
  for (const auto& observer : state_->observers) {
    try {
      // Observers are called while the store is still open, so they can still read the table.
      // Their exceptions must not get out, because the destructor calls this too.
      observer->closing(*this);
    } catch (...) {  // closing goes on whatever a layer above reports
    }
  }
  state_->observers.clear();
  state_->order.reset();
  state_->store.reset();
  tidy();
}

}  // namespace xbase
