#pragma once
// Reads an expression into its checked tree, resolving field names against a structure.
#include <string_view>

#include "xbase/environment.h"
#include "xbase/expr/ast.h"
#include "xbase/field.h"

namespace xbase::expr {

// Error(10) for bad syntax, Error(12) for a missing field or function, Error(107) and
// Error(11) for operands and arguments of the wrong type.
Node parse(std::string_view source, const Structure& structure, const Environment& env);

}  // namespace xbase::expr
