#pragma once
// Every row's key for a tag build. Working out keys (evaluating the key and FOR expressions)
// is most of a build's time, so a large table's rows are shared out among threads; the keys
// come back in record order, exactly as one pass over the rows would give them.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "xbase/record_view.h"

namespace xbase {
class Table;
}

namespace xbase::cdx {

// A row's key, or nullopt when the tag's filter leaves the row out. Called from several
// threads at once, each with its own rows.
using KeyOfRow = std::function<std::optional<std::string>(const RecordView&)>;

struct TagKeys {
  std::string keys;  // fixed-length keys back to back
  std::vector<std::uint32_t> recnos;
};

// The keys of every row in record order. An error evaluating a row is the one the first such
// row in record order raises.
TagKeys collect_tag_keys(const Table& table, std::size_t key_length, const KeyOfRow& key_of);

}  // namespace xbase::cdx
