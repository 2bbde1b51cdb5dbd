#pragma once
// The condition for an expression that cannot be read.
#include <string_view>

namespace xbase::expr {

inline constexpr int syntax_error = 10;

[[noreturn]] void throw_syntax(std::string_view source);

}  // namespace xbase::expr
