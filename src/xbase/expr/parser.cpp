/*
 * Turns the text of an expression into a typed tree by recursive descent. parse() limits the
 * length and makes a Parser, which tokenizes the whole text in its constructor and then walks the
 * tokens with one cursor. Control runs from the loosest operators to the tightest, from parse_or()
 * down to parse_primary(), and each level takes its operands from the next tighter one. Types are
 * settled on the way back up, where binary() and the unary rules reject operands that do not fit.
 * Field names become column positions and function names become table entries, so a finished tree
 * has its names resolved.
 */
#include "xbase/expr/parser.h"

#include <cstdio>

#include "host/codepage.h"
#include "xbase/error.h"
#include "xbase/expr/functions.h"
#include "xbase/expr/lexer.h"
#include "xbase/expr/syntax.h"

namespace xbase::expr {

namespace {

constexpr std::size_t max_source_length = 4096;

// Unknown columns and unknown functions both end here, under the same condition.
[[noreturn]] void throw_missing(const std::string& name) {
  throw Error(condition::variable_not_found, "Variable '" + name + "' is not found.");
}

// Whatever is not a number, date, date-time or logical counts as text, which includes memo,
// general, blob and varbinary columns.
Type field_type(FieldType type) {
  switch (type) {
    case FieldType::numeric:
    case FieldType::floating:
    case FieldType::integer:
    case FieldType::currency:
    case FieldType::double_:
      return Type::number;
    case FieldType::date:
      return Type::date;
    case FieldType::datetime:
      return Type::datetime;
    case FieldType::logical:
      return Type::logical;
    default:
      return Type::text;
  }
}

// Settles the result type from the operand types while parsing. The types are copied out before
// the operands are moved into the node. Joined texts add their widths: a 10-byte field plus a
// 5-byte literal gives 15.
Node binary(Op op, Node left, Node right) {
  Node n;
  n.kind = Node::Kind::binary;
  n.op = op;
  const Type l = left.type, r = right.type;
  const auto both = [&](Type t) { return l == t && r == t; };
  switch (op) {
    case Op::add:
      if (both(Type::text))
        n.type = Type::text, n.width = left.width + right.width;
      else if (both(Type::number))
        n.type = Type::number;
      else if ((l == Type::date || l == Type::datetime) && r == Type::number)
        n.type = l;
      else if (l == Type::number && (r == Type::date || r == Type::datetime))
        n.type = r;
      else
        throw_type_mismatch();
      break;
    // Unlike addition, this is not symmetric: a date minus a number is a date, but a number minus
    // a date is a mismatch. Two dates or two date-times give a number, while a date and a
    // date-time do not mix.
    case Op::subtract:
      if (both(Type::text))
        n.type = Type::text, n.width = left.width + right.width;
      else if (both(Type::number) || both(Type::date) || both(Type::datetime))
        n.type = Type::number;
      else if ((l == Type::date || l == Type::datetime) && r == Type::number)
        n.type = l;
      else
        throw_type_mismatch();
      break;
    case Op::multiply:
    case Op::divide:
    case Op::modulo:
    case Op::power:
      if (!both(Type::number)) throw_type_mismatch();
      n.type = Type::number;
      break;
    case Op::contained:
      if (!both(Type::text)) throw_type_mismatch();
      n.type = Type::logical;
      break;
    case Op::and_:
    case Op::or_:
      if (!both(Type::logical)) throw_type_mismatch();
      n.type = Type::logical;
      break;
    default:  // comparisons
      // Both sides must have the very same type, so a date is not compared with a date-time.
      // Logicals can be tested for equality but have no order.
      if (l != r) throw_type_mismatch();
      if (l == Type::logical && op != Op::equal && op != Op::identical && op != Op::not_equal)
        throw_type_mismatch();
      n.type = Type::logical;
      break;
  }
  n.args.push_back(std::move(left));
  n.args.push_back(std::move(right));
  return n;
}

// Lives for one parse() call: it keeps a view of the source and references to the structure and
// environment, which must outlast it.
class Parser {
 public:
  Parser(std::string_view source, const Structure& structure, const Environment& env)
      : source_(source), tokens_(tokenize(source)), structure_(structure), env_(env) {}

  Node parse_all() {
    Node n = parse_or();
    // A complete expression followed by more tokens, such as two names side by side, is an error
    // and not a shorter expression.
    if (peek() != Token::end) throw_syntax(source_);
    return n;
  }

 private:
  Token peek() const { return tokens_[at_].token; }
  // Stays on the last token instead of stepping past it. peek() has no bounds check, so it relies
  // on the list closing with Token::end, which the parser never accepts as an operand.
  const Lexeme& take() { return tokens_[at_ < tokens_.size() - 1 ? at_++ : at_]; }
  bool accept(Token t) {
    if (peek() != t) return false;
    ++at_;
    return true;
  }
  void expect(Token t) {
    if (!accept(t)) throw_syntax(source_);
  }

  Node parse_or() {
    Node n = parse_and();
    while (accept(Token::or_)) n = binary(Op::or_, std::move(n), parse_and());
    return n;
  }
  Node parse_and() {
    Node n = parse_not();
    while (accept(Token::and_)) n = binary(Op::and_, std::move(n), parse_not());
    return n;
  }
  Node parse_not() {
    if (!accept(Token::not_)) return parse_relation();
    // Recursion allows repeated negation. The operand reaches down to parse_relation(), so a
    // negation in front of a = b applies to the whole comparison.
    Node operand = parse_not();
    if (operand.type != Type::logical) throw_type_mismatch();
    Node n;
    n.kind = Node::Kind::unary;
    n.op = Op::not_;
    n.type = Type::logical;
    n.args.push_back(std::move(operand));
    return n;
  }
  // Comparisons chain to the left: 1 < 2 < 3 is read as (1 < 2) < 3, which fails in binary()
  // because the left side has become logical.
  Node parse_relation() {
    Node n = parse_additive();
    for (;;) {
      Op op;
      switch (peek()) {
        case Token::equal:
          op = Op::equal;
          break;
        case Token::identical:
          op = Op::identical;
          break;
        case Token::not_equal:
          op = Op::not_equal;
          break;
        case Token::less:
          op = Op::less;
          break;
        case Token::less_equal:
          op = Op::less_equal;
          break;
        case Token::greater:
          op = Op::greater;
          break;
        case Token::greater_equal:
          op = Op::greater_equal;
          break;
        case Token::contained:
          op = Op::contained;
          break;
        default:
          return n;
      }
      // The switch merely peeked at the operator, so it is consumed here before the right operand
      // is read.
      ++at_;
      n = binary(op, std::move(n), parse_additive());
    }
  }
  // The loop groups to the left: 10 - 4 + 3 is (10 - 4) + 3, which is 9. Recursing on the right
  // side instead would give 3.
  Node parse_additive() {
    Node n = parse_multiplicative();
    for (;;) {
      if (accept(Token::plus))
        n = binary(Op::add, std::move(n), parse_multiplicative());
      else if (accept(Token::minus))
        n = binary(Op::subtract, std::move(n), parse_multiplicative());
      else
        return n;
    }
  }
  Node parse_multiplicative() {
    Node n = parse_unary();
    for (;;) {
      if (accept(Token::star))
        n = binary(Op::multiply, std::move(n), parse_unary());
      else if (accept(Token::slash))
        n = binary(Op::divide, std::move(n), parse_unary());
      else if (accept(Token::percent))
        n = binary(Op::modulo, std::move(n), parse_unary());
      else
        return n;
    }
  }
  // A sign binds looser than a power, so -2 ^ 2 negates 2 ^ 2. The exponent is read by
  // parse_unary() again, which permits 2 ^ -1 and groups to the right: 2 ^ 3 ^ 2 is 2 ^ 9. A
  // leading plus checks its operand and adds no node.
  Node parse_unary() {
    if (accept(Token::plus)) {
      Node n = parse_unary();
      if (n.type != Type::number) throw_type_mismatch();
      return n;
    }
    if (accept(Token::minus)) {
      Node operand = parse_unary();
      if (operand.type != Type::number) throw_type_mismatch();
      Node n;
      n.kind = Node::Kind::unary;
      n.op = Op::negate;
      n.type = Type::number;
      n.args.push_back(std::move(operand));
      return n;
    }
    Node n = parse_primary();
    if (accept(Token::power)) n = binary(Op::power, std::move(n), parse_unary());
    return n;
  }

  // The type is read before the value is moved away. Width is given for texts and stays 0
  // otherwise.
  Node literal(Datum value, int width = 0) {
    Node n;
    n.kind = Node::Kind::literal;
    n.type = value.type;
    n.width = width;
    n.value = std::move(value);
    return n;
  }

  Node parse_primary() {
    if (++depth_ > 200) throw_syntax(source_);  // nesting this deep is no real expression
    // Gives the level back on every way out, exceptions included, so depth_ measures nesting and
    // not the number of operands read.
    struct Leave {
      int& depth;
      ~Leave() { --depth; }
    } leave{depth_};
    // The reference stays good through the nested parses below because tokens_ does not change
    // after construction.
    const Lexeme& lexeme = take();
    switch (lexeme.token) {
      case Token::number: {
        auto value = Decimal::parse(lexeme.text);
        if (!value) throw_syntax(source_);
        return literal(Datum::of_number(*value));
      }
      case Token::text: {
        // The width counts code page 1252 bytes, as fields do: é takes two bytes in the UTF-8
        // source but one here. It is taken before the bytes are moved.
        std::string bytes = host::cp1252::from_utf8(lexeme.text);
        const int width = static_cast<int>(bytes.size());
        return literal(Datum::of_text(std::move(bytes)), width);
      }
      case Token::date:
        return date_literal(lexeme.text);
      case Token::true_:
        return literal(Datum::of_logical(true));
      case Token::false_:
        return literal(Datum::of_logical(false));
      case Token::lparen: {
        // Parentheses leave no node; they show in the shape of the tree alone.
        Node n = parse_or();
        expect(Token::rparen);
        return n;
      }
      case Token::name: {
        std::string name = lexeme.text;
        // An opening parenthesis decides between function and column, so a column may share its
        // name with a function.
        if (accept(Token::lparen)) return call(name);
        return field(name);
      }
      default:
        throw_syntax(source_);
    }
  }

  Node field(const std::string& name) {
    const auto index = structure_.find(name);
    if (!index) throw_missing(name);
    const Field& f = structure_[*index];
    Node n;
    n.kind = Node::Kind::field;
    // The node holds the column's position in the structure given to parse(), not its name.
    n.field = *index;
    n.type = field_type(f.type);
    n.width = n.type == Type::text ? f.width : 0;
    // A memo column's width is that of its block number and says nothing about the length of its
    // text.
    if (f.type == FieldType::memo) n.width = 0;
    return n;
  }

  Node call(const std::string& name) {
    Node n;
    n.kind = Node::Kind::call;
    if (!accept(Token::rparen)) {
      do n.args.push_back(parse_or());
      while (accept(Token::comma));
      expect(Token::rparen);
    }
    // The look-up follows the arguments, so a syntax error inside them is reported before an
    // unknown function name. The check then gets the node with its arguments in place and their
    // count within the function's limits.
    n.function = find_function(name);
    if (!n.function) throw_missing(name);
    const int count = static_cast<int>(n.args.size());
    if (count < n.function->min_args || count > n.function->max_args) throw_invalid_argument();
    n.function->check(n, env_);
    return n;
  }

  // {^2026-12-31}, {^2026-12-31 23:59:58} and {} (the empty date).
  Node date_literal(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    if (text.empty()) return literal(Datum::of_date(Date{}));
    if (text.front() != '^') throw_syntax(source_);
    text.remove_prefix(1);
    int y = 0, m = 0, d = 0, hh = 0, mm = 0, ss = 0;
    char tail = 0;
    const std::string s(text);
    // The count of items read tells the forms apart: 3 is a date, 6 a date with a full time, and 7
    // means a character follows the seconds. Parts of the time that are left out stay 0, so 23:59
    // reads as 23:59:00.
    const int got =
        std::sscanf(s.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &y, &m, &d, &hh, &mm, &ss, &tail);
    const Date date{y, m, d};
    if (got < 3 || got == 7 || !date.valid() || hh > 23 || mm > 59 || ss > 59)
      throw_syntax(source_);
    if (got == 3) return literal(Datum::of_date(date));
    return literal(Datum::of_datetime(DateTime::from_parts(date, hh, mm, ss)));
  }

  std::string_view source_;
  std::vector<Lexeme> tokens_;
  std::size_t at_ = 0;
  int depth_ = 0;
  const Structure& structure_;
  const Environment& env_;
};

}  // namespace

Node parse(std::string_view source, const Structure& structure, const Environment& env) {
  // Longer than any key or filter; it also bounds how deep the tree and its evaluation go.
  if (source.size() > max_source_length) throw_syntax(source.substr(0, 40));
  return Parser(source, structure, env).parse_all();
}

}  // namespace xbase::expr
