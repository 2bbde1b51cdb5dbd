#pragma once
// The commonest shapes of index keys and filters, read straight from a record's bytes: a tag
// build runs its key and filter over every row, and the evaluator's values and their
// allocations would cost more than the rest of the build.
//   texts:   character fields, UPPER() of one, STR() of a number field with constant width and
//            decimals, DTOS() of a date field, joined by "+";
//   values:  a number or date field alone;
//   tests:   a number field compared with a number, a logical field, DELETED(), and .NOT.,
//            .AND. and .OR. of these.
// Each gives exactly what the evaluator gives. Bytes that it does not read itself (a value
// that no writer stores so, a damaged field) it leaves to the evaluator, which then gives the
// result, or the error, as always.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "xbase/date.h"
#include "xbase/decimal.h"
#include "xbase/field.h"

namespace xbase::expr {

struct Node;

// A byte's replacement (a collation's weights).
using ByteMap = std::array<unsigned char, 256>;

namespace direct {

// Where a field's bytes and its null flag lie in a record.
struct Place {
  std::uint32_t offset = 0;
  std::uint32_t width = 0;
  int null_byte = -1;  // none when the field takes no nulls
  unsigned char null_mask = 0;
  bool is_null(const char* record) const {
    return null_byte >= 0 && (static_cast<unsigned char>(record[null_byte]) & null_mask) != 0;
  }
};

// An I, N or F field's value as a whole number of units of its decimals.
struct NumberField {
  Place place;
  int decimals = 0;
  bool integer = false;  // I: four bytes; otherwise digits
  bool read(const char* record, std::int64_t& units) const;
};

}  // namespace direct

class DirectText {
 public:
  static std::optional<DirectText> of(const Node& root, const Structure& structure);
  std::size_t width() const { return width_; }
  // Writes width() bytes into `out`, each byte through `plain` (null: as it is), those that
  // UPPER() takes through `upper` instead; false when the record holds bytes not read here.
  bool write(const char* record, char* out, const ByteMap* plain, const ByteMap& upper) const;

 private:
  struct Part {
    enum class Kind { text, upper, str, dtos } kind = Kind::text;
    direct::Place place;
    direct::NumberField number;  // STR()
    int width = 0;               // bytes written
    int places = 0;              // STR()
  };
  std::vector<Part> parts_;
  std::size_t width_ = 0;
};

class DirectValue {
 public:
  static std::optional<DirectValue> of(const Node& root, const Structure& structure);
  bool is_date() const { return date_; }
  // False when the record holds bytes not read here.
  bool number(const char* record, Decimal& out) const;
  bool date(const char* record, Date& out) const;

 private:
  direct::NumberField number_;
  bool date_ = false;
};

class DirectTest {
 public:
  static std::optional<DirectTest> of(const Node& root, const Structure& structure);
  // The result in `result`; false when the record holds bytes not read here.
  bool test(const char* record, bool& result) const;

 private:
  struct Step {
    enum class Kind { compare, logical, deleted, not_, and_, or_ } kind = Kind::compare;
    // compare: which orders of the field against the number make it true
    bool when_less = false, when_equal = false, when_greater = false;
    direct::NumberField field;
    int128 scale = 1;  // the field's units times this are comparable with `against`
    int128 against = 0;
    direct::Place place;   // logical
    std::size_t left = 0;  // not_, and_, or_: the operands' steps
    std::size_t right = 0;
  };
  std::optional<std::size_t> add(const Node& node, const Structure& structure);
  bool run(std::size_t step, const char* record, bool& result) const;
  std::vector<Step> steps_;
  std::size_t root_ = 0;
};

// The direct forms an expression has (none, or the one its type takes).
struct Direct {
  std::optional<DirectText> text;
  std::optional<DirectValue> value;
  std::optional<DirectTest> test;
  static Direct of(const Node& root, const Structure& structure);
};

}  // namespace xbase::expr
