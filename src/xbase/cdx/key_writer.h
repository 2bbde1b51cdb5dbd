#pragma once
// How a tag's key comes from a row: straight from the record for the shapes that the key's and
// the filter's direct forms cover (expr/direct.h), through the evaluator otherwise; the same
// key either way.
#include <cstdint>
#include <string>

#include "xbase/cdx/collation.h"
#include "xbase/cdx/key.h"
#include "xbase/environment.h"
#include "xbase/expr/datum.h"
#include "xbase/expr/direct.h"
#include "xbase/expr/expression.h"
#include "xbase/record_view.h"

namespace xbase::cdx {

// A tag's key bytes for a value of the evaluator.
std::string key_bytes(KeyType type, std::uint16_t length, Collation collation,
                      const expr::Datum& value);

// Made for one tag's key and filter, and used with them (or copies of them) only.
class KeyWriter {
 public:
  KeyWriter(KeyType type, std::uint16_t length, Collation collation, const Expression& key,
            const Expression* filter);

  // The bytes of every key.
  std::size_t length() const { return length_; }
  // Whether the key and filter are read from the record's bytes alone (the evaluator is then
  // needed only for bytes that no writer stores).
  bool direct() const;
  // Writes the row's key (length() bytes) at `out`; false when the filter leaves the row out.
  bool write(const Expression& key, const Expression* filter, const RecordView& row,
             const Environment& env, char* out) const;

 private:
  bool write_direct(const char* record, char* out) const;

  KeyType type_;
  std::uint16_t length_;
  Collation collation_;
  const expr::ByteMap* weights_ = nullptr;  // null for bytes as they are
  expr::ByteMap upper_weights_{};           // UPPER() and the collation in one step
  // The expressions' direct forms, which their copies share (null: none).
  const expr::DirectText* text_ = nullptr;
  const expr::DirectValue* value_ = nullptr;
  const expr::DirectTest* test_ = nullptr;
  bool filtered_ = false;
};

}  // namespace xbase::cdx
