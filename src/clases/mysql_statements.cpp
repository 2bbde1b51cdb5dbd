#include "clases/mysql_statements.h"

#include <algorithm>
#include <cctype>

namespace velmora::mysql_texts {

std::string odbc_value(std::string_view value) {
  const bool plain = value.find_first_of(";{}=") == std::string_view::npos &&
                     (value.empty() || (value.front() != ' ' && value.back() != ' '));
  if (plain) return std::string(value);
  std::string quoted = "{";
  for (char c : value) {
    quoted += c;
    if (c == '}') quoted += '}';
  }
  return quoted + "}";
}

std::string query_connection(const ConnectionParts& parts) {
  return "DRIVER={" + parts.driver + "};SERVER=" + odbc_value(parts.server) +
         ";DATABASE=" + odbc_value(parts.database) + ";UID= " + odbc_value(parts.user) +
         " ;PWD=" + odbc_value(parts.password) + " ;OPTION=3;NO_PROMPT=1";
}

std::string grants_connection(std::string_view driver, std::string_view user,
                              std::string_view password) {
  return "Driver={" + std::string(driver) + "};Server=localhost;User=" + odbc_value(user) +
         ";Password=" + odbc_value(password) + ";Database=mysql;";
}

std::string sql_literal(std::string_view text) {
  std::string escaped;
  for (char c : text) {
    switch (c) {
      case '\'':
        escaped += "''";
        break;
      case '\\':
        escaped += "\\\\";
        break;
      case '\0':
        escaped += "\\0";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

std::string sql_identifier(std::string_view name) {
  std::string quoted = "`";
  for (char c : name) {
    quoted += c;
    if (c == '`') quoted += '`';
  }
  return quoted + "`";
}

bool carries_password(std::string_view statement) {
  std::string upper(statement);
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  // Conservative: any mention keeps the statement out of the log.
  return upper.find("PASSWORD") != std::string::npos ||
         upper.find("IDENTIFIED") != std::string::npos;
}

}  // namespace velmora::mysql_texts
