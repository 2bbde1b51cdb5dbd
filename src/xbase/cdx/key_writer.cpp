/*
 * Makes a row's key for a tag, reading the record's bytes directly where the expressions allow it
 * and evaluating them otherwise. The constructor chooses the direct readers once; write() then
 * applies the filter, tries write_direct() and falls back to key_bytes(). Both routes can serve
 * rows of one tag, so they must give identical bytes.
 */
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

KeyWriter::KeyWriter(KeyType type, std::uint16_t length, Collation collation, const Expression& key,
                     const Expression* filter)
    : type_(type), length_(length), collation_(collation), filtered_(filter != nullptr) {
  const auto& weights = collation_weights(collation);
  if (collation != Collation::machine) weights_ = &weights;
  // Folding case and weighing become one lookup: the entry for 'a' holds the weight of 'A'.
  for (unsigned b = 0; b < 256; ++b) {
    const auto upper = static_cast<unsigned char>(expr::to_upper(static_cast<char>(b)));
    upper_weights_[b] = weights[upper];
  }
  switch (type) {
    case KeyType::text:
      // The widths must match because write_direct() passes no length to the reader; other texts
      // go through text_key(), which cuts or pads.
      if (key.direct_text() && key.direct_text()->width() == length) text_ = key.direct_text();
      break;
    case KeyType::number:
      if (key.direct_value() && !key.direct_value()->is_date()) value_ = key.direct_value();
      break;
    case KeyType::date:
      if (key.direct_value() && key.direct_value()->is_date()) value_ = key.direct_value();
      break;
    case KeyType::datetime:
    case KeyType::logical:
      break;
  }
  if (filter) test_ = filter->direct_test();
}

// Date-time and logical keys get no direct reader, so they are evaluated for each row.
bool KeyWriter::direct() const {
  return (text_ || value_) && (!filtered_ || test_);
}

bool KeyWriter::write(const Expression& key, const Expression* filter, const RecordView& row,
                      const Environment& env, char* out) const {
  const char* record = row.has_record() ? row.bytes().data() : nullptr;
  if (filter) {
    bool passes = false;
    // A false return from the direct test means undecided, not rejected, so the full filter then
    // settles `passes`.
    if (!record || !test_ || !test_->test(record, passes)) passes = filter->test(row, env);
    // False tells the caller that the row has no key; `out` is left untouched.
    if (!passes) return false;
  }
  if (record && write_direct(record, out)) return true;
  const std::string bytes = key_bytes(type_, length_, collation_, key.evaluate_datum(row, env));
  // `out` needs room for length_ bytes, and length_ must equal the encoded size: 8 for numbers and
  // dates, 1 for logicals.
  std::memcpy(out, bytes.data(), length_);
  return true;
}

bool KeyWriter::write_direct(const char* record, char* out) const {
  if (text_) return text_->write(record, out, weights_, upper_weights_);
  if (!value_) return false;
  if (value_->is_date()) {
    Date date;
    if (!value_->date(record, date)) return false;
    put_number_key(static_cast<double>(date.julian()), out);
    return true;
  }
  Decimal number;
  if (!value_->number(record, number)) return false;
  put_number_key(number.to_double(), out);
  return true;
}

}  // namespace xbase::cdx
