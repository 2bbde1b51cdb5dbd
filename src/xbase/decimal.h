#pragma once
// Exact fixed-point decimals for N, F and Y values: a 128-bit mantissa and a count of decimal
// places. Binary floating point never touches a stored amount.
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace xbase {

__extension__ typedef __int128 int128;

class Decimal {
 public:
  static constexpr int max_scale = 18;

  constexpr Decimal() = default;
  constexpr Decimal(std::int64_t whole) : mantissa_(whole) {}  // NOLINT: integers convert
  // mantissa * 10^-scale; scale in 0..max_scale (a larger one is rounded to it).
  static Decimal from_parts(int128 mantissa, int scale) {
    if (scale < 0 || scale > max_scale) return from_parts_scaled(mantissa, scale);
    Decimal d;
    d.mantissa_ = mantissa;
    d.scale_ = scale;
    return d;
  }
  // The same as *this = from_parts(mantissa, scale), written in place.
  void assign_parts(int128 mantissa, int scale) {
    if (scale < 0 || scale > max_scale) {
      *this = from_parts_scaled(mantissa, scale);
      return;
    }
    mantissa_ = mantissa;
    scale_ = scale;
  }
  // Plain decimal text as stored in N fields: optional blanks, sign, digits, point, digits.
  // "1e5" and other forms are refused; an all-blank text is nullopt as well.
  static std::optional<Decimal> parse(std::string_view text);
  // Nearest decimal of a double with the given places (for B values and VAL()).
  static Decimal from_double(double value, int scale);

  int128 mantissa() const { return mantissa_; }
  int scale() const { return scale_; }
  bool is_zero() const { return mantissa_ == 0; }
  bool negative() const { return mantissa_ < 0; }

  // The same value with `places` decimals, rounding half away from zero.
  Decimal rounded(int places) const;
  // Whole part, truncated toward zero; nullopt when it does not fit.
  std::optional<std::int64_t> to_int64() const;
  double to_double() const;

  // Shortest text with exactly scale() decimals: "-12.50", "0", "3.000".
  std::string to_string() const;
  // Right-aligned in `width` with `places` decimals (rounded); nullopt when it does not fit.
  std::optional<std::string> format(int width, int places) const;
  // The same, written into `out` (exactly `width` bytes); false when it does not fit.
  bool write_fixed(char* out, int width, int places) const;

  friend Decimal operator+(const Decimal& a, const Decimal& b);
  friend Decimal operator-(const Decimal& a, const Decimal& b);
  friend Decimal operator*(const Decimal& a, const Decimal& b);
  Decimal operator-() const;
  // Quotient with `places` decimals, rounded; nullopt for a zero divisor.
  static std::optional<Decimal> divide(const Decimal& a, const Decimal& b, int places);

  friend bool operator==(const Decimal& a, const Decimal& b) { return (a <=> b) == 0; }
  friend std::strong_ordering operator<=>(const Decimal& a, const Decimal& b);

 private:
  static Decimal from_parts_scaled(int128 mantissa, int scale);

  int128 mantissa_ = 0;
  int scale_ = 0;
};

}  // namespace xbase
