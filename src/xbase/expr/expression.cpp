/*
 * Compiles an expression's text into a tree and evaluates that tree on one record at a time.
 * compile() parses the text and derives from the tree the shapes that can be read directly, and
 * the constructor then walks the tree once to note what a result depends on. evaluate() and test()
 * both go through evaluate_datum(), while unchanged() compares only the noted dependencies and
 * evaluates nothing. A copy gets its own tree but shares the direct shapes, which are const.
 */
#include "xbase/expr/expression.h"

#include "host/codepage.h"
#include "xbase/error.h"
#include "xbase/expr/ast.h"
#include "xbase/expr/direct.h"
#include "xbase/expr/evaluator.h"
#include "xbase/expr/parser.h"

namespace xbase {

std::string_view expr::type_name(Type type) {
  switch (type) {
    case Type::text:
      return "C";
    case Type::number:
      return "N";
    case Type::date:
      return "D";
    case Type::datetime:
      return "T";
    case Type::logical:
      return "L";
  }
  return "U";
}

namespace {

// What a result can depend on besides the environment: fields, and the row's own state.
void gather(const expr::Node& node, std::vector<std::size_t>& fields, bool& row_state) {
  if (node.kind == expr::Node::Kind::field) fields.push_back(node.field);
  // The kind is tested first because node.function is meant for calls only. An abbreviation
  // resolved by find_function(), such as DELE, carries the entry's full name, so it matches here
  // too.
  if (node.kind == expr::Node::Kind::call &&
      (node.function->name == "DELETED" || node.function->name == "RECNO"))
    row_state = true;
  for (const expr::Node& arg : node.args) gather(arg, fields, row_state);
}

}  // namespace

Expression::Expression(std::string text, std::unique_ptr<expr::Node> root,
                       const Structure& structure, std::shared_ptr<const expr::Direct> direct)
    : text_(std::move(text)), root_(std::move(root)), direct_(std::move(direct)) {
  // Reads root_ and not the parameter, which is null once it has been moved from.
  gather(*root_, fields_, row_state_);
  for (const std::size_t f : fields_) names_memo_ = names_memo_ || structure[f].is_memo_like();
}

Expression Expression::compile(std::string_view text, const Structure& structure,
                               const Environment& env) {
  auto root = std::make_unique<expr::Node>(expr::parse(text, structure, env));
  // Must come before the return below, which moves the tree away.
  auto direct = std::make_shared<const expr::Direct>(expr::Direct::of(*root, structure));
  return Expression(std::string(text), std::move(root), structure, std::move(direct));
}

Expression::Expression(const Expression& other)
    : text_(other.text_),
      root_(std::make_unique<expr::Node>(*other.root_)),
      fields_(other.fields_),
      row_state_(other.row_state_),
      names_memo_(other.names_memo_),
      direct_(other.direct_) {}
Expression& Expression::operator=(const Expression& other) {
  if (this != &other) {
    text_ = other.text_;
    root_ = std::make_unique<expr::Node>(*other.root_);
    fields_ = other.fields_;
    row_state_ = other.row_state_;
    names_memo_ = other.names_memo_;
    direct_ = other.direct_;
  }
  return *this;
}

bool Expression::unchanged(const RecordView& before, const RecordView& after) const {
  if (names_memo_ || !before.has_record() || !after.has_record()) return false;
  // The indexes in fields_ mean the same columns only within one structure. The test is by
  // address, so two equal structures held apart also give false.
  if (&before.structure() != &after.structure()) return false;
  if (row_state_ && (before.deleted() != after.deleted() || before.recno() != after.recno()))
    return false;
  for (const std::size_t f : fields_)
    if (before.raw(f) != after.raw(f)) return false;
  // The flags are compared as one block, so a changed null flag of a field the expression does not
  // name also gives false.
  if (const auto& flags = before.structure().null_flags()) {
    const auto bits = [&](const RecordView& row) {
      return row.bytes().substr(flags->offset, static_cast<std::size_t>(flags->width));
    };
    if (bits(before) != bits(after)) return false;
  }
  return true;
}
Expression::Expression(Expression&&) noexcept = default;
Expression& Expression::operator=(Expression&&) noexcept = default;
Expression::~Expression() = default;

// The pointer leads into the shared direct_ object, so it lives as long as some copy of this
// expression still holds that object.
const expr::DirectText* Expression::direct_text() const {
  return direct_->text ? &*direct_->text : nullptr;
}

const expr::DirectValue* Expression::direct_value() const {
  return direct_->value ? &*direct_->value : nullptr;
}

const expr::DirectTest* Expression::direct_test() const {
  return direct_->test ? &*direct_->test : nullptr;
}

Expression::Type Expression::type() const {
  return root_->type;
}
int Expression::width() const {
  return root_->width;
}

expr::Datum Expression::evaluate_datum(const RecordView& row, const Environment& env) const {
  return expr::evaluate(*root_, expr::Context{row, env});
}

Value Expression::evaluate(const RecordView& row, const Environment& env) const {
  expr::Datum d = evaluate_datum(row, env);
  switch (d.type) {
    case Type::text:
      // The UTF-8 text can have more bytes than width() says: an accented letter is one byte in
      // code page 1252 and two here.
      return Value(host::cp1252::to_utf8(d.text));
    case Type::number:
      return Value(d.number);
    case Type::date:
      return Value(d.date);
    case Type::datetime:
      return Value(d.datetime);
    case Type::logical:
      return Value(d.logical);
  }
  return Value();
}

bool Expression::test(const RecordView& row, const Environment& env) const {
  // The type is known from the tree, so the error does not depend on what the row holds.
  if (type() != Type::logical)
    throw Error(condition::data_type_mismatch, "Operator/operand type mismatch.");
  return evaluate_datum(row, env).logical;
}

}  // namespace xbase
