#pragma once
// Text equality as the "=" operator and the search commands see it.
#include <string_view>

namespace xbase {

enum class TextMatch {
  prefix,    // exact off: the left text is equal when it begins with the right text
  padded,    // exact on: equal when they differ only by trailing blanks
  identical  // "==": byte for byte
};

inline TextMatch text_match(bool exact) {
  return exact ? TextMatch::padded : TextMatch::prefix;
}

bool text_equal(std::string_view left, std::string_view right, TextMatch match);

// Three-way byte order with the shorter text padded with blanks (MACHINE order of texts).
int text_compare(std::string_view left, std::string_view right);

}  // namespace xbase
