#pragma once
// xBase expressions of index keys, FOR filters and the system's routines: compiled once against
// a table's structure, evaluated on any of its records, without side effects.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/environment.h"
#include "xbase/expr/datum.h"
#include "xbase/field.h"
#include "xbase/record_view.h"
#include "xbase/value.h"

namespace xbase {

namespace expr {
struct Node;
struct Direct;
class DirectText;
class DirectValue;
class DirectTest;
}  // namespace expr

class Expression {
 public:
  using Type = expr::Type;

  // Error(12) when it names a field or function that does not exist, Error(10) for bad
  // syntax, Error(107) or Error(11) for values of the wrong type.
  static Expression compile(std::string_view text, const Structure& structure,
                            const Environment& env = {});

  Expression(const Expression&);
  Expression& operator=(const Expression&);
  Expression(Expression&&) noexcept;
  Expression& operator=(Expression&&) noexcept;
  ~Expression();

  // The expression read straight from a record's bytes, for the shapes expr/direct.h names
  // (null for any other): a text, a number or date, a logical.
  const expr::DirectText* direct_text() const;
  const expr::DirectValue* direct_value() const;
  const expr::DirectTest* direct_test() const;

  // True when the expression gives the same result on `after` as on `before`, two states of
  // one record: the bytes of every field it names, the null flags and, when it asks for them,
  // the deleted flag and the record number are the same. False when it cannot tell (memos).
  bool unchanged(const RecordView& before, const RecordView& after) const;

  // The text exactly as given.
  const std::string& text() const { return text_; }
  Type type() const;
  // Characters of a text result (the length of index keys built on it).
  int width() const;

  Value evaluate(const RecordView& row, const Environment& env) const;
  // A logical expression's result; Error(107) for another type.
  bool test(const RecordView& row, const Environment& env) const;
  // The result as the evaluator holds it (texts in code page 1252).
  expr::Datum evaluate_datum(const RecordView& row, const Environment& env) const;

 private:
  Expression(std::string text, std::unique_ptr<expr::Node> root, const Structure& structure,
             std::shared_ptr<const expr::Direct> direct);
  std::string text_;
  std::unique_ptr<expr::Node> root_;
  std::vector<std::size_t> fields_;             // the fields it names
  bool row_state_ = false;                      // it calls DELETED() or RECNO()
  bool names_memo_ = false;                     // a memo's contents can change under the same bytes
  std::shared_ptr<const expr::Direct> direct_;  // never changes once compiled
};

}  // namespace xbase
