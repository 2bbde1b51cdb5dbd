#pragma once
// The built-in functions: their argument checks and their evaluation.
#include <string_view>
#include <vector>

#include "xbase/environment.h"
#include "xbase/expr/ast.h"
#include "xbase/record_view.h"

namespace xbase::expr {

inline constexpr int invalid_argument = 11;  // Function argument value, type, or count is invalid.

struct Context {
  const RecordView& row;
  const Environment& env;
};

struct Function {
  std::string_view name;
  int min_args;
  int max_args;
  // Checks the arguments' types and sets the call's type and width.
  void (*check)(Node& call, const Environment& env);
  Datum (*eval)(std::vector<Datum>& args, const Context& context);
};

// By name (upper case), or by an abbreviation of four letters or more; null when unknown.
const Function* find_function(std::string_view name);

// STR(): the number right-aligned in `width` bytes (at least 1) with `places` decimals, fewer
// when the whole part needs the room, and asterisks when even that does not fit.
void write_str(const Decimal& number, int width, int places, char* out);

[[noreturn]] void throw_type_mismatch();
[[noreturn]] void throw_invalid_argument();

}  // namespace xbase::expr
