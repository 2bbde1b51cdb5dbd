#include "xbase/record_view.h"

#include "xbase/field_codec.h"

namespace xbase {

namespace {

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
  const Field& f = (*structure_)[field];
  if (bytes_.empty()) {
    // At end of file every field reads blank, as the platform shows the phantom record.
    if (f.type == FieldType::character)
      return Value(std::string(static_cast<std::size_t>(f.width), ' '));
    return blank_of(f.type);
  }
  return detail::decode(*structure_, f, bytes_.data(), memos_, {});
}

bool RecordView::is_null(std::size_t field) const {
  if (bytes_.empty()) return false;
  return detail::is_null(*structure_, (*structure_)[field], bytes_.data());
}

}  // namespace xbase
