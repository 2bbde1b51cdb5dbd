#pragma once
// Values that outside input puts into command lines. Inside double quotes cmd takes "&", "|",
// "<", ">" and "^" as text; what still changes a command there is a double quote (it ends the
// quotes), a line break (it ends the command) and, on a command line or in a batch file, the
// percent sign (it expands a variable). Values are quoted, percent signs doubled where a batch
// file carries them, and values holding what no quoting can carry are refused.
#include <optional>
#include <string>
#include <string_view>

namespace host::batch {

// The first character that double quotes cannot carry in a batch file line ('"', CR, LF, NUL).
std::optional<char> unquotable_in_batch(std::string_view value);
// The same on a command line handed to cmd /C, where '%' cannot be escaped inside quotes.
std::optional<char> unquotable_on_command_line(std::string_view value);
// The first character that changes a command when the value stands without double quotes:
// & | < > ^ " % ' and line breaks (the netsh values in single quotes).
std::optional<char> unsafe_unquoted(std::string_view value);

// "value" in double quotes.
std::string quoted(std::string_view value);
// "value" in double quotes with each percent sign doubled, for a batch file line.
std::string quoted_for_batch(std::string_view value);

// A readable name of a refused character for messages ("&", "salto de línea").
std::string describe(char c);

}  // namespace host::batch
