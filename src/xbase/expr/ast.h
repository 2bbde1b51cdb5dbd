#pragma once
// The checked tree of an expression: every node knows its result type, and texts their width
// (the length that index keys take from them).
#include <cstddef>
#include <vector>

#include "xbase/expr/datum.h"

namespace xbase::expr {

struct Function;

enum class Op {
  add,
  subtract,
  multiply,
  divide,
  modulo,
  power,
  equal,
  identical,
  not_equal,
  less,
  less_equal,
  greater,
  greater_equal,
  contained,
  and_,
  or_,
  not_,
  negate
};

struct Node {
  enum class Kind { literal, field, call, unary, binary };
  Kind kind = Kind::literal;
  Op op = Op::add;
  Datum value;            // literals
  std::size_t field = 0;  // fields: index in the structure
  const Function* function = nullptr;
  std::vector<Node> args;  // operands or arguments
  Type type = Type::logical;
  int width = 0;  // texts: characters
};

}  // namespace xbase::expr
