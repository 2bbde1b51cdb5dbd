#pragma once
// cmd's grammar for the forms the batch host runs: commands joined by "&", "&&" and "||",
// parenthesised blocks over several lines, "if [not] errorlevel N ... [else ...]", "@" to
// silence a command, "^" escapes and redirections (">", ">>", "<", "2>", "2>&1").
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace host::batch {

struct Redirect {
  enum class Kind { kOut, kAppend, kIn, kErrOut, kErrAppend, kErrToOut };
  Kind kind = Kind::kOut;
  std::string target;  // as written, without quotes
};

struct Node {
  enum class Kind { kCommand, kBlock, kIf, kSequence, kAnd, kOr, kPipe, kSyntaxError };
  Kind kind = Kind::kCommand;
  std::string text;                 // kCommand: the command with its redirections taken out
  std::vector<Redirect> redirects;  // kCommand, kBlock
  std::vector<Node> children;       // kBlock, kSequence: the commands; kAnd, kOr, kPipe: two;
                                    // kIf: the command and, with "else", the other
  bool negate = false;              // kIf
  int level = 0;                    // kIf: "errorlevel N"
};

// The text ends inside a block: the next line belongs to it.
class NeedMoreLines : public std::runtime_error {
 public:
  NeedMoreLines() : std::runtime_error("unclosed block") {}
};

// Parses one logical line (a block's lines joined by '\n').
Node parse(std::string_view text);

}  // namespace host::batch
