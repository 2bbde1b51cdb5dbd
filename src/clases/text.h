#pragma once
// Text helpers of the system's classes: trimming as the tables' padding needs it, upper case
// and the numeric value of a text.
#include <cstdint>
#include <string>
#include <string_view>

namespace velmora::text {

// Drops the blanks around a text (ALLTRIM).
inline std::string trim(std::string_view s) {
  const auto first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(s.substr(first, s.find_last_not_of(' ') - first + 1));
}

// The whole number at the start of a text after blanks (VAL of digits); 0 when none.
inline std::int64_t val(std::string_view s) {
  std::size_t i = s.find_first_not_of(' ');
  if (i == std::string_view::npos) return 0;
  bool negative = false;
  if (s[i] == '-' || s[i] == '+') negative = s[i++] == '-';
  std::int64_t n = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9' && n < 1'000'000'000'000LL; ++i)
    n = n * 10 + (s[i] - '0');
  return negative ? -n : n;
}

}  // namespace velmora::text
