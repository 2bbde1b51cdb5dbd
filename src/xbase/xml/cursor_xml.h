#pragma once
// Cursors as XML and back: element-centric rows (one element per record, one child per field,
// named by the field names in lower case) under a root "VFPData", with an inline XML schema
// that gives each column's type, width and decimals. The schema's elements carry the table
// format's own type letter too, so that a round trip keeps every type and value exactly.
#include <string>
#include <string_view>
#include <vector>

#include "xbase/field.h"
#include "xbase/value.h"

namespace xbase {

class Session;
class Table;

// Every visible row in the table's order; the table keeps its position.
std::string cursor_to_xml(Table& table);

struct XmlRows {
  std::string name;  // the rows' element name
  std::vector<FieldSpec> columns;
  std::vector<std::vector<Value>> rows;  // null where a row lacks the field
};

// Error(11) for text that is no such XML (malformed, or without its schema).
XmlRows read_cursor_xml(std::string_view xml);
// A cursor under `alias` in the session (replacing one of that name) holding the rows.
Table& xml_to_cursor(Session& session, std::string_view xml, std::string_view alias);

}  // namespace xbase
