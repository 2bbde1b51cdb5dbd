#pragma once
// One field value as the program sees it: UTF-8 text, exact decimals, dates, or null.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "xbase/date.h"
#include "xbase/decimal.h"

namespace xbase {

// What a value is, independent of the field it came from.
enum class ValueKind : std::uint8_t {
  null,
  text,      // C, V, M (UTF-8)
  binary,    // Q, G, W and binary memos (bytes as stored)
  number,    // N, F, Y (exact decimal)
  integer,   // I
  floating,  // B
  date,      // D
  datetime,  // T
  logical,   // L
};

class Value {
 public:
  struct Binary {
    std::string bytes;
    friend bool operator==(const Binary&, const Binary&) = default;
  };

  Value() = default;                                          // null
  Value(std::string text) : data_(std::move(text)) {}         // NOLINT: texts convert
  Value(std::string_view text) : data_(std::string(text)) {}  // NOLINT
  Value(const char* text) : data_(std::string(text)) {}       // NOLINT
  Value(Decimal number) : data_(number) {}                    // NOLINT
  Value(std::int32_t integer) : data_(integer) {}             // NOLINT
  Value(double floating) : data_(floating) {}                 // NOLINT
  Value(Date date) : data_(date) {}                           // NOLINT
  Value(DateTime datetime) : data_(datetime) {}               // NOLINT
  Value(bool logical) : data_(logical) {}                     // NOLINT
  static Value binary(std::string bytes) { return Value(Binary{std::move(bytes)}); }
  static Value null() { return Value(); }

  // Makes the value the text `utf8`, reusing the buffer of a text it holds (a walk that reads
  // the same field of every row allocates once).
  void assign_text(std::string_view utf8) {
    auto* held = std::get_if<std::string>(&data_);
    if (held == nullptr) {
      data_.emplace<std::string>(utf8);
    } else if (held->size() == utf8.size()) {
      // A fixed-width field gives texts of one length: copied over the old one.
      if (!utf8.empty()) std::memcpy(held->data(), utf8.data(), utf8.size());
    } else {
      held->assign(utf8);
    }
  }

  // Makes the value a number, date, flag or other plain kind, in place.
  template <typename T>
  void set(T plain) {
    static_assert(std::is_trivially_copyable_v<T>, "texts go through assign_text");
    if (auto* held = std::get_if<T>(&data_))
      *held = plain;
    else
      data_.template emplace<T>(plain);
  }

  ValueKind kind() const { return static_cast<ValueKind>(data_.index()); }
  bool is_null() const { return kind() == ValueKind::null; }

  // Accessors throw Error(data_type_mismatch) for another kind.
  const std::string& text() const;
  const std::string& bytes() const;
  const Decimal& number() const;
  std::int32_t integer() const;
  double floating() const;
  const Date& date() const;
  const DateTime& datetime() const;
  bool logical() const;

  // Numeric kinds (number, integer, floating) as a decimal; others throw.
  Decimal as_decimal() const;

  friend bool operator==(const Value&, const Value&) = default;

 private:
  explicit Value(Binary binary) : data_(std::move(binary)) {}
  std::variant<std::monostate, std::string, Binary, Decimal, std::int32_t, double, Date, DateTime,
               bool>
      data_;
};

}  // namespace xbase
