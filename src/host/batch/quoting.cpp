#include "host/batch/quoting.h"

namespace host::batch {
namespace {

std::optional<char> first_of(std::string_view value, std::string_view set) {
  for (char c : value) {
    if (set.find(c) != std::string_view::npos) return c;
  }
  return std::nullopt;
}

}  // namespace

std::optional<char> unquotable_in_batch(std::string_view value) {
  return first_of(value, std::string_view("\"\r\n\0", 4));
}

std::optional<char> unquotable_on_command_line(std::string_view value) {
  return first_of(value, std::string_view("\"\r\n%\0", 5));
}

std::optional<char> unsafe_unquoted(std::string_view value) {
  return first_of(value, std::string_view("&|<>^\"%'\r\n\0", 11));
}

std::string quoted(std::string_view value) {
  return "\"" + std::string(value) + "\"";
}

std::string quoted_for_batch(std::string_view value) {
  std::string out = "\"";
  for (char c : value) {
    out += c;
    if (c == '%') out += '%';
  }
  return out + "\"";
}

std::string describe(char c) {
  switch (c) {
    case '\r':
    case '\n':
      return "salto de línea";
    case '\0':
      return "carácter nulo";
    default:
      return std::string(1, c);
  }
}

}  // namespace host::batch
