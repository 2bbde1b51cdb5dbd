#pragma once
// Read access to one record's fields, for the table's callers and for the expression
// evaluator (index keys, filters). A view borrows the record bytes; it stays valid until the
// table moves or writes.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "xbase/field.h"
#include "xbase/value.h"

namespace xbase {

class MemoSource;

namespace detail {
bool decode_number(const Structure& structure, const Field& field, const char* record,
                   Decimal& out);
std::optional<bool> decode_logical(const Structure& structure, const Field& field,
                                   const char* record);
void decode(const Structure& structure, const Field& field, const char* record,
            const MemoSource* memos, std::string_view table, Value& out);
void decode_row(const Structure& structure, const char* record, const MemoSource* memos,
                std::string_view table, Value* out);
}  // namespace detail

// Where memo fields' contents come from (the table's memo file or a cursor's memory).
class MemoSource {
 public:
  virtual ~MemoSource() = default;
  // Contents of the memo that starts at `block`; throws Error(damaged) for a bad block.
  virtual std::string read(std::uint32_t block) const = 0;
};

class RecordView {
 public:
  RecordView(const Structure& structure, std::string_view bytes, std::uint32_t recno,
             const MemoSource* memos)
      : structure_(&structure), bytes_(bytes), recno_(recno), memos_(memos) {}

  const Structure& structure() const { return *structure_; }
  std::uint32_t recno() const { return recno_; }
  bool deleted() const { return !bytes_.empty() && bytes_[0] == '*'; }
  // False at end of file, where every field reads blank.
  bool has_record() const { return !bytes_.empty(); }

  Value get(std::size_t field) const;
  // The same into `out`, reusing what it holds: a walk that keeps one value per field reads
  // every row without allocating for its texts.
  void get(std::size_t field, Value& out) const {
    if (bytes_.empty()) return get_blank(field, out);
    detail::decode(*structure_, (*structure_)[field], bytes_.data(), memos_, {}, out);
  }
  // An N, F, I or Y field's value as get() would give it, into `out`, without making a value;
  // false (and `out` untouched) for a null, another type, or bytes that get() must judge.
  bool number(std::size_t field, Decimal& out) const {
    if (bytes_.empty()) return false;
    return detail::decode_number(*structure_, (*structure_)[field], bytes_.data(), out);
  }
  // An L field's value the same way.
  std::optional<bool> logical(std::size_t field) const {
    if (bytes_.empty()) return std::nullopt;
    return detail::decode_logical(*structure_, (*structure_)[field], bytes_.data());
  }
  // Every field into `out` (resized to the field count), reusing what it holds: the fastest way
  // to read whole rows.
  void get_all(std::vector<Value>& out) const;
  Value get(std::string_view name) const { return get(structure_->index_of(name)); }
  bool is_null(std::size_t field) const;
  // The field's bytes as stored (code page 1252, blanks kept), for fast key building.
  std::string_view raw(std::size_t field) const {
    if (bytes_.empty()) return {};
    const Field& f = (*structure_)[field];
    return std::string_view(bytes_.data() + f.offset, static_cast<std::size_t>(f.width));
  }
  std::string_view bytes() const { return bytes_; }

 private:
  void get_blank(std::size_t field, Value& out) const;

  const Structure* structure_;
  std::string_view bytes_;
  std::uint32_t recno_;
  const MemoSource* memos_;
};

}  // namespace xbase
