#pragma once
// Code page 1252 text helpers of the evaluator.
#include <span>
#include <string>
#include <string_view>

namespace xbase::expr {

char to_upper(char cp1252);
void to_upper(std::string& cp1252);
void to_upper(std::span<char> cp1252);
void to_lower(std::string& cp1252);
std::string_view trim_left(std::string_view text);
std::string_view trim_right(std::string_view text);

}  // namespace xbase::expr
