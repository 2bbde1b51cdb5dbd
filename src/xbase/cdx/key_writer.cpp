#include "xbase/cdx/key_writer.h"

#include <cstring>

#include "xbase/expr/text.h"

namespace xbase::cdx {

std::string key_bytes(KeyType type, std::uint16_t length, Collation collation,
                      const expr::Datum& value) {
  switch (type) {
    case KeyType::text:
      return text_key(value.text, length, collation);
    case KeyType::number:
      return number_key(value.number);
    case KeyType::date:
      return date_key(value.date);
    case KeyType::datetime:
      return datetime_key(value.datetime);
    case KeyType::logical:
      return logical_key(value.logical);
  }
  return {};
}

KeyWriter::KeyWriter(KeyType type, std::uint16_t length, Collation collation)
    : type_(type), length_(length), collation_(collation) {
  const auto& weights = collation_weights(collation);
  if (collation != Collation::machine) weights_ = &weights;
  for (unsigned b = 0; b < 256; ++b) {
    const auto upper = static_cast<unsigned char>(expr::to_upper(static_cast<char>(b)));
    upper_weights_[b] = weights[upper];
  }
}

bool KeyWriter::direct(const Expression& key, const Expression* filter) const {
  if (filter && !filter->direct_test()) return false;
  switch (type_) {
    case KeyType::text:
      return key.direct_text() && key.direct_text()->width() == length_;
    case KeyType::number:
      return key.direct_value() && !key.direct_value()->is_date();
    case KeyType::date:
      return key.direct_value() && key.direct_value()->is_date();
    case KeyType::datetime:
    case KeyType::logical:
      break;
  }
  return false;
}

bool KeyWriter::write(const Expression& key, const Expression* filter, const RecordView& row,
                      const Environment& env, char* out) const {
  const char* record = row.has_record() ? row.bytes().data() : nullptr;
  if (filter) {
    bool passes = false;
    const expr::DirectTest* direct = filter->direct_test();
    if (!record || !direct || !direct->test(record, passes)) passes = filter->test(row, env);
    if (!passes) return false;
  }
  if (record && write_direct(key, record, out)) return true;
  const std::string bytes = key_bytes(type_, length_, collation_, key.evaluate_datum(row, env));
  std::memcpy(out, bytes.data(), length_);
  return true;
}

bool KeyWriter::write_direct(const Expression& key, const char* record, char* out) const {
  switch (type_) {
    case KeyType::text: {
      const expr::DirectText* text = key.direct_text();
      return text && text->width() == length_ && text->write(record, out, weights_, upper_weights_);
    }
    case KeyType::number: {
      const expr::DirectValue* value = key.direct_value();
      Decimal number;
      if (!value || !value->number(record, number)) return false;
      put_number_key(number.to_double(), out);
      return true;
    }
    case KeyType::date: {
      const expr::DirectValue* value = key.direct_value();
      Date date;
      if (!value || !value->date(record, date)) return false;
      put_number_key(static_cast<double>(date.julian()), out);
      return true;
    }
    case KeyType::datetime:
    case KeyType::logical:
      break;
  }
  return false;
}

}  // namespace xbase::cdx
