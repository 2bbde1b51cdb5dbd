#pragma once
// Column changes of an existing table, applied together by Table::alter in one rewrite.
#include <string>
#include <vector>

#include "xbase/field.h"

namespace xbase {

struct StructureChange {
  struct Alter {
    std::string name;  // the column as it is now
    FieldSpec to;      // its new definition (may rename)
  };
  std::vector<FieldSpec> add;
  std::vector<Alter> alter;
  std::vector<std::string> drop;
};

class Table;

// Single changes, for readers who change one column at a time. An altered column keeps its
// values, converted to the new type; an integer column that becomes autoincrementing
// continues after its highest value.
void add_column(Table& table, const FieldSpec& column);
void alter_column(Table& table, const std::string& name, const FieldSpec& to);
void drop_column(Table& table, const std::string& name);

}  // namespace xbase
