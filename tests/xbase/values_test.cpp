/*
 * Pins down the value types through their public calls: exact decimals, calendar dates, the
 * working environment's settings and text comparison. Most tests walk a table of inputs and
 * expected results, streaming the input into the failure message so that a broken row can be
 * identified. Refusal is tested apart from wrong results: unparsable text, division by zero and a
 * number too wide for its field give an empty result, while an overflowing product throws. The
 * tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "xbase/date.h"
#include "xbase/decimal.h"
#include "xbase/environment.h"
#include "xbase/error.h"
#include "xbase/text_compare.h"

namespace {

using xbase::Date;
using xbase::Decimal;
using xbase::TextMatch;

TEST(Decimal, ParsesAndFormatsExactly) {
  struct Case {
    const char* text;
    const char* canonical;
  } cases[] = {
      {"  12.50", "12.50"},
      {"-0.01", "-0.01"},
      {"+7", "7"},
      {"0.1", "0.1"},
      {"000123.4500", "123.4500"},
      {".5", "0.5"},
      {"-.25", "-0.25"},
      {"12345678901234567.89", "12345678901234567.89"},
  };
  // Leading zeros and a plus sign are dropped, but trailing zeros survive because they carry the
  // scale: "000123.4500" becomes "123.4500", not "123.45".
  for (const auto& c : cases) {
    auto d = Decimal::parse(c.text);
    // Must be an ASSERT: it leaves the test before the next line dereferences an empty result.
    ASSERT_TRUE(d) << c.text;
    EXPECT_EQ(d->to_string(), c.canonical) << c.text;
  }
  // Leading blanks are skipped in front of a number, yet blank or empty text is refused rather
  // than read as zero. A sign or a point needs at least one digit with it.
  for (const char* bad : {"", "   ", "1e5", "1.2.3", "12a", "-", "."})
    EXPECT_FALSE(Decimal::parse(bad)) << bad;
}

TEST(Decimal, SumsOfTenthsStayExact) {
  Decimal sum;
  for (int i = 0; i < 10; ++i) sum = sum + *Decimal::parse("0.1");
  EXPECT_EQ(sum, Decimal(1));
  // The product's scale is the sum of the operands' scales, 2 + 0 here, so the trailing zero
  // stays.
  EXPECT_EQ((*Decimal::parse("1.10") * *Decimal::parse("3")).to_string(), "3.30");
  EXPECT_EQ(Decimal::divide(Decimal(2), Decimal(3), 4)->to_string(), "0.6667");
  EXPECT_EQ(Decimal::divide(Decimal(-2), Decimal(3), 2)->to_string(), "-0.67");
  EXPECT_FALSE(Decimal::divide(Decimal(1), Decimal(0), 2));
  // Scales must be aligned before comparing: the bare digits 105 and 11 would order these two the
  // wrong way round.
  EXPECT_LT(*Decimal::parse("1.05"), *Decimal::parse("1.1"));
  EXPECT_EQ(*Decimal::parse("2.50"), *Decimal::parse("2.5"));
}

TEST(Decimal, OrdersAndDividesAlikeAtEveryMagnitude) {
  // Amounts that fit 64 bits and amounts that need all 128, of mixed scales and signs.
  const char* const sorted[] = {"-99999999999999999999999999999999.999999",
                                "-9223372036854775808",
                                "-12.5",
                                "-12.499999999999999999",
                                "-0.000000000000000001",
                                "0",
                                "0.01",
                                "0.1000",
                                "0.11",
                                "9223372036854775807",
                                "9223372036854775807.5",
                                "99999999999999999999999999999999.999999"};
  for (std::size_t i = 0; i < std::size(sorted); ++i)
    for (std::size_t j = 0; j < std::size(sorted); ++j) {
      const Decimal a = *Decimal::parse(sorted[i]);
      const Decimal b = *Decimal::parse(sorted[j]);
      // All 144 ordered pairs are tried, so each pair is checked in both directions and each value
      // against itself.
      EXPECT_EQ(a < b, i < j) << sorted[i] << " < " << sorted[j];
      EXPECT_EQ(a == b, i == j) << sorted[i] << " == " << sorted[j];
    }
  // Quotients round half away from zero whichever operand is negative: -7 / 2 is -3.5 and gives
  // -4. Dividing -9223372036854775808 by -1 gives a result one above the 64-bit maximum, so it
  // must not be computed in 64 bits.
  struct Division {
    const char* a;
    const char* b;
    int places;
    const char* quotient;
  } divisions[] = {
      {"7", "2", 0, "4"},
      {"-7", "2", 0, "-4"},
      {"7", "-2", 0, "-4"},
      {"-7", "-2", 0, "4"},
      {"1", "3", 12, "0.333333333333"},
      {"-2", "3", 12, "-0.666666666667"},
      {"9223372036854775807", "1", 0, "9223372036854775807"},
      {"-9223372036854775808", "-1", 0, "9223372036854775808"},
      {"100000000000000000000", "3", 2, "33333333333333333333.33"},
  };
  for (const Division& d : divisions)
    EXPECT_EQ(Decimal::divide(*Decimal::parse(d.a), *Decimal::parse(d.b), d.places)->to_string(),
              d.quotient)
        << d.a << " / " << d.b;
}

TEST(Decimal, RoundsHalfAwayFromZeroAndRefusesWhatDoesNotFit) {
  EXPECT_EQ(Decimal::parse("2.345")->rounded(2).to_string(), "2.35");
  EXPECT_EQ(Decimal::parse("-2.345")->rounded(2).to_string(), "-2.35");
  EXPECT_EQ(Decimal::parse("2.344")->rounded(2).to_string(), "2.34");
  EXPECT_EQ(*Decimal::parse("12.5")->format(6, 2), " 12.50");
  // Width counts the sign and the point, and rounding comes before the fit is judged: 99.995 at
  // two places grows to "100.00", which exactly fills 6.
  struct Shown {
    const char* value;
    int width;
    int places;
    const char* text;
  } shown[] = {
      {"0", 4, 2, "0.00"},
      {"-0.5", 6, 1, "  -0.5"},
      {"7", 3, 0, "  7"},
      {"1234567", 7, 0, "1234567"},
      {"-98765.4321", 12, 4, " -98765.4321"},
      {"12345678901234567", 20, 0, "   12345678901234567"},
      {"0.000001", 9, 6, " 0.000001"},
      {"99.995", 6, 2, "100.00"},
  };
  for (const Shown& c : shown)
    EXPECT_EQ(Decimal::parse(c.value)->format(c.width, c.places), std::string(c.text)) << c.value;
  // "1234.50" needs seven characters, so a width of 6 gives no text instead of a cut one.
  EXPECT_FALSE(Decimal::parse("1234.5")->format(6, 2));
  // The first product, 2^124, still fits in 128 bits; the second would be 2^186 and has to throw.
  EXPECT_THROW(Decimal(std::int64_t{1} << 62) * Decimal(std::int64_t{1} << 62) *
                   Decimal(std::int64_t{1} << 62),
               xbase::Error);
}

TEST(Date, JulianDaysAndTexts) {
  // The extra parentheses keep the macro from splitting its arguments at the commas inside the
  // braces.
  EXPECT_EQ((Date{2000, 1, 1}.julian()), 2451545);
  EXPECT_EQ(Date::from_julian(2451545), (Date{2000, 1, 1}));
  for (Date d : {Date{1900, 2, 28}, Date{2024, 2, 29}, Date{2026, 12, 31}, Date{1, 1, 1}})
    EXPECT_EQ(Date::from_julian(d.julian()), d);
  EXPECT_EQ((Date{2026, 3, 7}.dtos()), "20260307");
  EXPECT_EQ(Date::from_dtos("20260307"), (Date{2026, 3, 7}));
  // Eight blanks are valid text for the empty date, unlike the impossible day and the stray letter
  // below, which are refused.
  EXPECT_EQ(Date::from_dtos("        "), Date{});
  EXPECT_FALSE(Date::from_dtos("20260230"));
  EXPECT_FALSE(Date::from_dtos("2026x307"));
  EXPECT_EQ((Date{2024, 2, 28}.plus_days(1)), (Date{2024, 2, 29}));
  // Every day a T field can hold, from 0001-01-01 to 9999-12-31, comes back the same, also
  // through its YYYYMMDD text.
  int wrong = 0;
  // Seeded with the day before 0001-01-01, so the ordering check also holds on the first pass.
  Date previous = Date::from_julian(1721425);
  for (std::int32_t j = 1721426; j <= 5373484; ++j) {
    const Date d = Date::from_julian(j);
    // Failures are counted and asserted once after the loop, which covers over 3.6 million days.
    if (!d.valid() || d.julian() != j || !(previous < d) || Date::from_dtos(d.dtos()) != d) ++wrong;
    previous = d;
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(Date::from_julian(5373484), (Date{9999, 12, 31}));
}

TEST(Environment, WorkingFormatsDayMonthFourDigitYear) {
  const auto env = xbase::Environment::working();
  EXPECT_EQ(xbase::format_date(Date{2026, 3, 7}, env), "07/03/2026");
  EXPECT_EQ(xbase::format_datetime(xbase::DateTime::from_parts(Date{2026, 3, 7}, 21, 5, 9), env),
            "07/03/2026 21:05:09");
  // An empty date prints as ten blanks, the same width as a real one, so columns stay aligned.
  EXPECT_EQ(xbase::format_date(Date{}, env), "          ");
  EXPECT_TRUE(env.deleted_hidden);
  EXPECT_FALSE(env.exact);
  EXPECT_EQ(env.lock_retries, 10);
  EXPECT_FALSE(env.autoinc_error);
}

TEST(TextCompare, PrefixComparisonOfTheWorkingEnvironment) {
  // The prefix match is not symmetric: the left text must begin with the right one, so "ABCD"
  // matches "AB" but not the reverse, and an empty right side matches anything. Padded ignores
  // trailing blanks on either side; identical counts them.
  struct Case {
    const char* left;
    const char* right;
    bool prefix, padded, identical;
  } cases[] = {
      {"ABCD", "AB", true, false, false}, {"AB", "ABCD", false, false, false},
      {"X", "", true, false, false},      {"", "", true, true, true},
      {"AB  ", "AB", true, true, false},  {"AB", "AB  ", false, true, false},
      {"ab", "AB", false, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(xbase::text_equal(c.left, c.right, TextMatch::prefix), c.prefix)
        << c.left << "=" << c.right;
    EXPECT_EQ(xbase::text_equal(c.left, c.right, TextMatch::padded), c.padded)
        << c.left << "=" << c.right;
    EXPECT_EQ(xbase::text_equal(c.left, c.right, TextMatch::identical), c.identical)
        << c.left << "==" << c.right;
  }
  EXPECT_EQ(xbase::text_match(false), TextMatch::prefix);
  // True selects the padded match, not the identical one, so trailing blanks still do not matter.
  EXPECT_EQ(xbase::text_match(true), TextMatch::padded);
  EXPECT_EQ(xbase::text_compare("AB", "AB  "), 0);
  EXPECT_LT(xbase::text_compare("AB", "AC"), 0);
  // The byte 0xD1 must sort after "N"; compared as a signed char it would be negative and come
  // first.
  EXPECT_GT(xbase::text_compare("\xD1", "N"), 0);
}

}  // namespace
