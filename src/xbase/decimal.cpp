/*
 * Does exact decimal arithmetic on a signed 128-bit mantissa with 0 to 18 decimals. Text and
 * doubles enter through parse and from_double, addition and comparison bring both sides to a
 * common scale with a table of powers of ten, and to_string and write_fixed turn mantissas back
 * into digits. Additions, products and changes of scale that leave 128 bits throw numeric_overflow
 * instead of wrapping. Values that fit 64 bits take shorter paths with the same results.
 */
#include "xbase/decimal.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "xbase/error.h"

namespace xbase {

namespace {

// Every 38-digit number fits a signed 128-bit integer, whose limit is about 1.7 * 10^38; a
// 39-digit one may not.
constexpr int max_digits = 38;

constexpr std::array<int128, max_digits + 1> make_powers() {
  std::array<int128, max_digits + 1> powers{};
  int128 p = 1;
  for (int i = 0; i <= max_digits; ++i) {
    powers[static_cast<std::size_t>(i)] = p;
    if (i < max_digits) p *= 10;
  }
  return powers;
}
constexpr auto powers_of_ten = make_powers();

int128 pow10(int n) {
  return powers_of_ten[static_cast<std::size_t>(n)];
}

[[noreturn]] void overflow() {
  throw Error(condition::numeric_overflow, "Numeric overflow. Data was lost.");
}

bool fits_64(int128 v) {
  return v >= std::numeric_limits<std::int64_t>::min() &&
         v <= std::numeric_limits<std::int64_t>::max();
}

int128 checked_mul(int128 a, int128 b) {
  // Two 64-bit factors cannot overflow 128 bits: no checked 128-bit multiplication for them.
  if (fits_64(a) && fits_64(b)) return a * b;
  int128 r;
  if (__builtin_mul_overflow(a, b, &r)) overflow();
  return r;
}

int128 checked_add(int128 a, int128 b) {
  int128 r;
  if (__builtin_add_overflow(a, b, &r)) overflow();
  return r;
}

// a / b rounded half away from zero.
int128 round_div(int128 a, int128 b) {
  // Amounts fit 64 bits: their division needs no 128-bit one.
  if (fits_64(a) && fits_64(b) && a != std::numeric_limits<std::int64_t>::min()) {
    // INT64_MIN is kept off this path because dividing it by -1 overflows.
    const auto x = static_cast<std::int64_t>(a);
    const auto y = static_cast<std::int64_t>(b);
    std::int64_t q = x / y;
    std::int64_t r = x % y;
    if (r < 0) r = -r;
    const std::uint64_t abs_y =
        y < 0 ? 0 - static_cast<std::uint64_t>(y) : static_cast<std::uint64_t>(y);
    // The remainder is below |y|, which is at most 2^63, so doubling it as unsigned cannot wrap.
    // Division truncated toward zero, so a half or more moves the quotient one step away from it:
    // -25 / 10 gives -2 with remainder 5, then -3.
    if (static_cast<std::uint64_t>(r) * 2 >= abs_y) q += ((x < 0) != (y < 0)) ? -1 : 1;
    return q;
  }
  int128 q = a / b;
  int128 r = a % b;
  if (r < 0) r = -r;
  int128 abs_b = b < 0 ? -b : b;
  if (r * 2 >= abs_b) q += ((a < 0) != (b < 0)) ? -1 : 1;
  return q;
}

// Both mantissas at the larger of the two scales.
std::pair<int128, int128> aligned(const Decimal& a, const Decimal& b, int& scale) {
  scale = std::max(a.scale(), b.scale());
  if (a.scale() == b.scale()) return {a.mantissa(), b.mantissa()};
  return {checked_mul(a.mantissa(), pow10(scale - a.scale())),
          checked_mul(b.mantissa(), pow10(scale - b.scale()))};
}

}  // namespace

Decimal Decimal::from_parts_scaled(int128 mantissa, int scale) {
  Decimal d;
  // A negative scale stands for trailing zeros: mantissa 5 with scale -3 becomes 5000 with scale
  // 0.
  if (scale < 0) {
    d.mantissa_ = checked_mul(mantissa, pow10(std::min(-scale, max_digits)));
    return d;
  }
  d.mantissa_ = mantissa;
  d.scale_ = scale;
  return scale > max_scale ? d.rounded(max_scale) : d;
}

std::optional<Decimal> Decimal::parse(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && text[at] == ' ') ++at;
  std::size_t end = text.size();
  while (end > at && text[end - 1] == ' ') --end;
  if (at == end) return std::nullopt;
  bool negative = false;
  if (text[at] == '-' || text[at] == '+') {
    negative = text[at] == '-';
    ++at;
  }
  int128 mantissa = 0;
  int digits = 0;
  int scale = 0;
  bool point = false;
  bool any = false;
  for (; at < end; ++at) {
    char c = text[at];
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    if (c < '0' || c > '9') return std::nullopt;
    // Set before the zero skip below, so "0" counts as a number while "-" or "." alone does not.
    any = true;
    // Leading zeros before the point use up none of the 38 digits. Zeros after it do, since they
    // count toward the scale: "0.05" gives mantissa 5 and scale 2.
    if (digits == 0 && c == '0' && !point) continue;
    // Refusing a 39th digit also keeps the next step within 128 bits.
    if (digits >= max_digits) return std::nullopt;
    mantissa = mantissa * 10 + (c - '0');
    ++digits;
    if (point) ++scale;
  }
  if (!any) return std::nullopt;
  return from_parts(negative ? -mantissa : mantissa, scale);
}

Decimal Decimal::from_double(double value, int scale) {
  if (!std::isfinite(value)) overflow();
  // Holds the longest text: a sign, 309 digits, the point and 18 decimals.
  char text[400];
  // The rounding works on the double's binary value, so 1.005 with two places gives 1.00: the
  // nearest double lies just below 1.005.
  std::snprintf(text, sizeof text, "%.*f", std::clamp(scale, 0, max_scale), value);
  auto parsed = parse(text);
  // parse refuses more than 38 digits, decimals included: 1e20 with 18 places has 39.
  if (!parsed) overflow();
  return *parsed;
}

Decimal Decimal::rounded(int places) const {
  places = std::clamp(places, 0, max_scale);
  if (places == scale_) return *this;
  Decimal d;
  d.scale_ = places;
  if (places >= scale_) {
    d.mantissa_ = checked_mul(mantissa_, pow10(places - scale_));
  } else {
    // For 12.345 to two places, 12345 / 10 rounds to 1235, which reads as 12.35.
    d.mantissa_ = round_div(mantissa_, pow10(scale_ - places));
  }
  return d;
}

std::optional<std::int64_t> Decimal::to_int64() const {
  int128 whole = scale_ == 0 ? mantissa_ : mantissa_ / pow10(scale_);
  if (whole > std::numeric_limits<std::int64_t>::max() ||
      whole < std::numeric_limits<std::int64_t>::min())
    return std::nullopt;
  return static_cast<std::int64_t>(whole);
}

double Decimal::to_double() const {
  return static_cast<double>(static_cast<long double>(mantissa_) /
                             static_cast<long double>(pow10(scale_)));
}

std::string Decimal::to_string() const {
  int128 m = mantissa_;
  bool neg = m < 0;
  // Digits of the magnitude, least significant first.
  char digits[48];
  // The remainder has the sign of m and is flipped digit by digit, as negating the lowest 128-bit
  // value would overflow. Zeros then pad to scale_ + 1 digits, so mantissa 5 with scale 2 comes
  // out as 0.05.
  int n = 0;
  do {
    int128 q = m / 10;
    int r = static_cast<int>(m - q * 10);
    digits[n++] = static_cast<char>('0' + (r < 0 ? -r : r));
    m = q;
  } while (m != 0);
  while (n <= scale_) digits[n++] = '0';
  std::string out;
  out.reserve(static_cast<std::size_t>(n + 2));
  if (neg) out.push_back('-');
  for (int i = n - 1; i >= 0; --i) {
    out.push_back(digits[i]);
    if (i == scale_ && scale_ > 0) out.push_back('.');
  }
  return out;
}

std::optional<std::string> Decimal::format(int width, int places) const {
  std::string out(static_cast<std::size_t>(std::max(width, 0)), ' ');
  if (!write_fixed(out.data(), width, places)) return std::nullopt;
  return out;
}

bool Decimal::write_fixed(char* out, int width, int places) const {
  const Decimal r = rounded(places);
  int128 m = r.mantissa_;
  // Read after rounding, so -0.004 with two places is written as 0.00 without a minus.
  const bool neg = m < 0;
  char text[48];
  int n = 0;  // the text, built from its end
  // Stored amounts fit 64 bits; their digits come without 128-bit divisions.
  const int128 limit = static_cast<int128>(std::numeric_limits<std::uint64_t>::max());
  if (m > -limit && m < limit) {
    std::uint64_t u = static_cast<std::uint64_t>(neg ? -m : m);
    // Two digits per division: every numeric write comes through here.
    static constexpr char pairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    // For 1234.05 the first call takes exactly two digits, 05, keeping the zero; the call with -1
    // then writes 34, 2 and 1 from the end. With u at 0 that call still writes one 0, the leading
    // digit of 0.05.
    const auto put_digits = [&](int count) {  // `count` digits, or all of them when -1
      while (count >= 2 || (count < 0 && u >= 100)) {
        const auto pair = static_cast<std::size_t>(u % 100) * 2;
        u /= 100;
        text[47 - n++] = pairs[pair + 1];
        text[47 - n++] = pairs[pair];
        if (count > 0) count -= 2;
      }
      if (count == 1 || (count < 0 && u >= 10)) {
        text[47 - n++] = static_cast<char>('0' + u % 10);
        u /= 10;
        if (count == 1) return;
      }
      if (count < 0) text[47 - n++] = static_cast<char>('0' + u);
    };
    if (r.scale_ > 0) {
      put_digits(r.scale_);
      text[47 - n++] = '.';
    }
    put_digits(-1);
    m = 0;
  } else {
    auto next_digit = [&] {
      int128 q = m / 10;
      int d = static_cast<int>(m - q * 10);
      text[47 - n++] = static_cast<char>('0' + (d < 0 ? -d : d));
      m = q;
    };
    for (int i = 0; i < r.scale_; ++i) next_digit();
    if (r.scale_ > 0) text[47 - n++] = '.';
    do next_digit();
    while (m != 0);
  }
  if (neg) text[47 - n++] = '-';
  // Tested on the rounded text and before out is touched: 9.96 with one place becomes 10.0 and
  // fails in width 3.
  if (n > width) return false;
  std::memset(out, ' ', static_cast<std::size_t>(width - n));
  std::memcpy(out + (width - n), text + 48 - n, static_cast<std::size_t>(n));
  return true;
}

Decimal operator+(const Decimal& a, const Decimal& b) {
  int scale;
  auto [x, y] = aligned(a, b, scale);
  return Decimal::from_parts(checked_add(x, y), scale);
}

Decimal operator-(const Decimal& a, const Decimal& b) {
  return a + (-b);
}

Decimal operator*(const Decimal& a, const Decimal& b) {
  int scale = a.scale() + b.scale();
  // The full product must fit 128 bits before any decimals are dropped, so this can throw where
  // the rounded result would have fitted.
  int128 m = checked_mul(a.mantissa(), b.mantissa());
  if (scale > Decimal::max_scale) {
    m = round_div(m, pow10(scale - Decimal::max_scale));
    scale = Decimal::max_scale;
  }
  return Decimal::from_parts(m, scale);
}

Decimal Decimal::operator-() const {
  Decimal d = *this;
  d.mantissa_ = -d.mantissa_;
  return d;
}

std::optional<Decimal> Decimal::divide(const Decimal& a, const Decimal& b, int places) {
  if (b.mantissa_ == 0) return std::nullopt;
  places = std::clamp(places, 0, max_scale);
  // The result's mantissa is a * 10^e / b in mantissas. For 2 / 3 with two places e is 2, and 200
  // / 3 rounds to 67, read as 0.67.
  int e = places + b.scale_ - a.scale_;
  int128 q;
  if (e >= 0) {
    if (e > max_digits) overflow();
    q = round_div(checked_mul(a.mantissa_, pow10(e)), b.mantissa_);
  } else {
    if (-e > max_digits) return Decimal::from_parts(0, places);
    // With a negative e the power goes to the divisor, so rounding happens only once: 1.234567 / 2
    // with two places divides 1234567 by 20000 and gives 62, read as 0.62.
    q = round_div(a.mantissa_, checked_mul(b.mantissa_, pow10(-e)));
  }
  return Decimal::from_parts(q, places);
}

std::strong_ordering operator<=>(const Decimal& a, const Decimal& b) {
  if (a.scale_ == b.scale_) return a.mantissa_ <=> b.mantissa_;
  // Mantissas of 64 bits align within 128 (2^63 * 10^18 < 2^127).
  if (fits_64(a.mantissa_) && fits_64(b.mantissa_)) {
    const int scale = std::max(a.scale_, b.scale_);
    return a.mantissa_ * pow10(scale - a.scale_) <=> b.mantissa_ * pow10(scale - b.scale_);
  }
  // Compare whole parts first so that aligning cannot overflow.
  int128 wa = a.mantissa_ / pow10(a.scale_);
  int128 wb = b.mantissa_ / pow10(b.scale_);
  if (wa != wb) return wa <=> wb;
  int scale = std::max(a.scale_, b.scale_);
  // Whole parts are equal here. Truncated division leaves each fraction with its number's sign, so
  // among negative numbers the larger fraction sorts lower. At the common scale a fraction stays
  // below 10^18 in magnitude.
  int128 fa = (a.mantissa_ - wa * pow10(a.scale_)) * pow10(scale - a.scale_);
  int128 fb = (b.mantissa_ - wb * pow10(b.scale_)) * pow10(scale - b.scale_);
  return fa <=> fb;
}

}  // namespace xbase
