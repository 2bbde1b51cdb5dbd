/*
 * Compares texts for equality under three matching rules and for order under blank padding.
 */
#include "xbase/text_compare.h"

#include <algorithm>

namespace xbase {

namespace {

std::string_view trim_right(std::string_view text) {
  auto end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

}  // namespace

bool text_equal(std::string_view left, std::string_view right, TextMatch match) {
  switch (match) {
    case TextMatch::prefix:
      // An empty right text matches any left text, and a left text shorter than the right one
      // never matches.
      return left.substr(0, std::min(left.size(), right.size())) == right;
    case TextMatch::padded:
      return trim_right(left) == trim_right(right);
    case TextMatch::identical:
      return left == right;
  }
  return false;
}

int text_compare(std::string_view left, std::string_view right) {
  // The shorter text reads as blanks past its end, so "AB" equals "AB  " but sorts after "AB"
  // followed by a tab.
  std::size_t n = std::max(left.size(), right.size());
  for (std::size_t i = 0; i < n; ++i) {
    auto a = static_cast<unsigned char>(i < left.size() ? left[i] : ' ');
    auto b = static_cast<unsigned char>(i < right.size() ? right[i] : ' ');
    if (a != b) return a < b ? -1 : 1;
  }
  return 0;
}

}  // namespace xbase
