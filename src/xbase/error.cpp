/*
 * Builds the message texts for three conditions and throws each as an Error with its condition
 * number; none of these functions returns to its caller.
 */
#include "xbase/error.h"

#include <string>

namespace xbase {

void throw_damaged(std::string_view table_name) {
  // Without a name the message starts with the bare word Table, with no empty quotes.
  std::string table = table_name.empty() ? "Table" : "Table \"" + std::string(table_name) + "\"";
  throw Error(condition::damaged, table +
                                      " has become corrupted. The table will need to be "
                                      "repaired before using again.");
}

void throw_file_not_found(std::string_view file_name) {
  throw Error(condition::file_not_found, "File '" + std::string(file_name) + "' does not exist.");
}

void throw_field_not_found(std::string_view field_name) {
  throw Error(condition::variable_not_found,
              "Variable '" + std::string(field_name) + "' is not found.");
}

}  // namespace xbase
