/*
 * Gives typed access to the variant inside a value. The accessors go through one helper that
 * throws a type mismatch when another kind is held, so callers check kind() first or handle the
 * error. References returned point into the value and last only until it changes.
 */
#include "xbase/value.h"

#include "xbase/error.h"

namespace xbase {

namespace {

template <typename T, typename Variant>
const T& get_as(const Variant& data) {
  if (const T* v = std::get_if<T>(&data)) return *v;
  throw Error(condition::data_type_mismatch, "Data type mismatch.");
}

}  // namespace

const std::string& Value::text() const {
  return get_as<std::string>(data_);
}
const std::string& Value::bytes() const {
  return get_as<Binary>(data_).bytes;
}
const Decimal& Value::number() const {
  return get_as<Decimal>(data_);
}
std::int32_t Value::integer() const {
  return get_as<std::int32_t>(data_);
}
double Value::floating() const {
  return get_as<double>(data_);
}
const Date& Value::date() const {
  return get_as<Date>(data_);
}
const DateTime& Value::datetime() const {
  return get_as<DateTime>(data_);
}
bool Value::logical() const {
  return get_as<bool>(data_);
}

// The slow path of text_buffer(): a text already held is resized and keeps its old bytes, so the
// caller must fill the whole size.
char* Value::new_text_buffer(std::size_t size) {
  auto* held = std::get_if<std::string>(&data_);
  if (held == nullptr)
    held = &data_.emplace<std::string>(size, ' ');
  else
    held->resize(size);
  return held->data();
}

Decimal Value::as_decimal() const {
  switch (kind()) {
    case ValueKind::number:
      return number();
    case ValueKind::integer:
      return Decimal(integer());
    case ValueKind::floating:
      // Only doubles are rounded, to 9 decimals; integers convert exactly.
      return Decimal::from_double(floating(), 9).rounded(9);
    default:
      throw Error(condition::data_type_mismatch, "Data type mismatch.");
  }
}

}  // namespace xbase
