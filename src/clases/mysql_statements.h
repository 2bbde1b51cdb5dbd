#pragma once
// Texts that the MySQL access class sends: connection strings, SQL literals and identifiers,
// and the test that keeps statements carrying a password out of the query log.
#include <string>
#include <string_view>

namespace velmora::mysql_texts {

// A connection-string value as written, or in braces when its characters would change the
// string's meaning (';', '{', '}', '=' or blanks at either end).
std::string odbc_value(std::string_view value);

struct ConnectionParts {
  std::string driver, server, database, user, password;
};

// "DRIVER={...};SERVER=...;DATABASE=...;UID= user ;PWD=password ;OPTION=3;NO_PROMPT=1"
std::string query_connection(const ConnectionParts& parts);
// "Driver={...};Server=localhost;User=...;Password=...;Database=mysql;"
std::string grants_connection(std::string_view driver, std::string_view user,
                              std::string_view password);

// The text between single quotes of a SQL string literal.
std::string sql_literal(std::string_view text);
// A database name in backquotes.
std::string sql_identifier(std::string_view name);

// Whether a statement sets a password or names one (IDENTIFIED BY, SET PASSWORD, ...).
bool carries_password(std::string_view statement);

}  // namespace velmora::mysql_texts
