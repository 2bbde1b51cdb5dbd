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
    if (!utf8.empty())
      std::memcpy(text_buffer(utf8.size()), utf8.data(), utf8.size());
    else
      text_buffer(0);
  }
  // Makes the value a text of `size` bytes that the caller fills through the pointer, reusing
  // the buffer of a text it holds (the decoder copies and checks a field's bytes in one pass).
  char* text_buffer(std::size_t size) {
    // A fixed-width field gives texts of one length: the one held is overwritten.
    auto* held = std::get_if<std::string>(&data_);
    if (held != nullptr && held->size() == size) return held->data();
    return new_text_buffer(size);
  }

  // Makes the value a number, date, flag or other plain kind, in place.
  template <typename T>
  void set(T plain) {
    slot<T>() = plain;
  }
  // The plain kind T held, made one when the value holds another kind, for writing its parts
  // in place.
  template <typename T>
  T& slot() {
    static_assert(std::is_trivially_copyable_v<T>, "texts go through assign_text");
    if (auto* held = std::get_if<T>(&data_)) return *held;
    return data_.template emplace<T>();
  }
  // Makes the value the decimal mantissa * 10^-scale, written into the one it holds: a
  // decimal built aside and copied in costs a stalled wide load on every row of a walk.
  void set_number(int128 mantissa, int scale) { slot<Decimal>().assign_parts(mantissa, scale); }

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
  char* new_text_buffer(std::size_t size);
  std::variant<std::monostate, std::string, Binary, Decimal, std::int32_t, double, Date, DateTime,
               bool>
      data_;
};

}  // namespace xbase
