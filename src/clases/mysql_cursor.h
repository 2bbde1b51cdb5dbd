#pragma once
// A pass-through result as a cursor of the local table engine: the columns mapped to the
// engine's types as the platform maps them, the rows copied in.
#include <string_view>
#include <vector>

#include "host/odbc/connection.h"
#include "xbase/field.h"

namespace xbase {
class Session;
class Table;
}  // namespace xbase

namespace velmora::mysql_cursor {

// Column definitions for a result: names made valid field names (unique, at most ten
// characters), types from the SQL types.
std::vector<xbase::FieldSpec> columns_of(const std::vector<host::odbc::Column>& columns);

// Creates (or replaces) the cursor `alias` in the set and fills it; leaves it selected.
xbase::Table& fill_cursor(xbase::Session& session, std::string_view alias,
                          const host::odbc::Result& result);

}  // namespace velmora::mysql_cursor
