#pragma once
// Evaluation of a checked tree.
#include "xbase/expr/ast.h"
#include "xbase/expr/functions.h"

namespace xbase::expr {

Datum evaluate(const Node& node, const Context& context);

}  // namespace xbase::expr
