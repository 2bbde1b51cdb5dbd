/*
 * Turns a record's bytes into values through the field codec, and supplies blanks itself when the
 * view has no bytes, so the codec is never given a missing record.
 */
#include "xbase/record_view.h"

#include "xbase/field_codec.h"

namespace xbase {

namespace {

// The values are built once and handed out by reference; get_blank() copies them. Types not
// listed, memos among them, blank to empty text.
const Value& blank_of(FieldType type) {
  static const Value text("");
  static const Value number(Decimal(0));
  static const Value integer(std::int32_t{0});
  static const Value floating(0.0);
  static const Value date(Date{});
  static const Value datetime(DateTime{});
  static const Value logical(false);
  switch (type) {
    case FieldType::numeric:
    case FieldType::floating:
    case FieldType::currency:
      return number;
    case FieldType::integer:
      return integer;
    case FieldType::double_:
      return floating;
    case FieldType::date:
      return date;
    case FieldType::datetime:
      return datetime;
    case FieldType::logical:
      return logical;
    default:
      return text;
  }
}

}  // namespace

Value RecordView::get(std::size_t field) const {
  Value out;
  get(field, out);
  return out;
}

void RecordView::get_all(std::vector<Value>& out) const {
  // Values already in the vector survive the resize, so their storage can be reused from row to
  // row.
  out.resize(structure_->size());
  if (bytes_.empty()) {
    for (std::size_t i = 0; i < out.size(); ++i) get_blank(i, out[i]);
    return;
  }
  detail::decode_row(*structure_, bytes_.data(), memos_, {}, out.data());
}

// At end of file every field reads blank, as the platform shows the phantom record.
void RecordView::get_blank(std::size_t field, Value& out) const {
  // Character fields blank to their full width, so a field of width 5 gives five spaces, not empty
  // text.
  const Field& f = (*structure_)[field];
  if (f.type == FieldType::character)
    out = Value(std::string(static_cast<std::size_t>(f.width), ' '));
  else
    out = blank_of(f.type);
}

bool RecordView::is_null(std::size_t field) const {
  // A blank at end of file is not a null.
  if (bytes_.empty()) return false;
  return detail::is_null(*structure_, (*structure_)[field], bytes_.data());
}

}  // namespace xbase
