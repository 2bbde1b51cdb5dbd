/*
 * Turns batch text into a tree of nodes by recursive descent over a single position in the text.
 * Each level handles one binding strength and calls the next tighter one: sequence, and_or,
 * pipeline, command. A command is a parenthesized block, an IF, a remark or a simple command, and
 * blocks and IFs call back into the upper levels. An unclosed block throws NeedMoreLines, while a
 * malformed IF becomes a node of its own so that parsing can go on.
 */
#include "host/batch/parser.h"

#include <cctype>

namespace host::batch {
namespace {

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

Node make(Node::Kind kind) {
  Node node;
  node.kind = kind;
  return node;
}

class Parser {
 public:
  explicit Parser(std::string_view text) : s_(text) {}

  Node parse_all() {
    Node node = sequence(false);
    return node;
  }

 private:
  bool at_end() const { return i_ >= s_.size(); }
  // Past the end this gives '\0', so the lookahead tests below need no bounds checks of their own.
  char peek(std::size_t ahead = 0) const { return i_ + ahead < s_.size() ? s_[i_ + ahead] : '\0'; }
  void skip_blanks() {
    while (!at_end() && is_blank(peek())) ++i_;
  }
  // `word` must be in lower case, since only the text is folded. A blank, "(" or the end must
  // follow, so "iffy" is not taken for "if".
  bool word_at(std::string_view word) const {
    if (s_.size() - i_ < word.size()) return false;
    for (std::size_t k = 0; k < word.size(); ++k) {
      if (std::tolower(static_cast<unsigned char>(s_[i_ + k])) != word[k]) return false;
    }
    char after = i_ + word.size() < s_.size() ? s_[i_ + word.size()] : '\0';
    return after == '\0' || is_blank(after) || after == '(';
  }

  // Commands separated by "&" (and, inside a block, by line breaks).
  Node sequence(bool stop_at_newline) {
    // With stop_at_newline a line break ends the list and is left for the enclosing sequence;
    // otherwise it separates commands like "&". A closing ")" is also left unread, for command()
    // to check.
    Node seq = make(Node::Kind::kSequence);
    for (;;) {
      skip_blanks();
      while (!stop_at_newline && peek() == '\n') {
        ++i_;
        skip_blanks();
      }
      if (at_end() || peek() == ')' || (stop_at_newline && peek() == '\n')) break;
      seq.children.push_back(and_or(stop_at_newline));
      skip_blanks();
      if (peek() == '&' && peek(1) != '&') {
        ++i_;
        continue;
      }
      if (peek() == '\n' && !stop_at_newline) continue;
      break;
    }
    // A lone command is returned without a wrapper: "a" gives a kCommand, "a & b" a kSequence of
    // two, and empty text a kSequence without children.
    if (seq.children.size() == 1) return std::move(seq.children.front());
    return seq;
  }

  // "&&" and "||" bind equally and group from the left: "a && b || c" becomes kOr(kAnd(a, b), c).
  Node and_or(bool stop_at_newline) {
    Node left = pipeline(stop_at_newline);
    for (;;) {
      skip_blanks();
      Node::Kind kind;
      if (peek() == '&' && peek(1) == '&') {
        kind = Node::Kind::kAnd;
      } else if (peek() == '|' && peek(1) == '|') {
        kind = Node::Kind::kOr;
      } else {
        return left;
      }
      i_ += 2;
      Node joined = make(kind);
      joined.children.push_back(std::move(left));
      joined.children.push_back(pipeline(stop_at_newline));
      left = std::move(joined);
    }
  }

  Node pipeline(bool stop_at_newline) {
    Node left = command(stop_at_newline);
    skip_blanks();
    if (peek() == '|' && peek(1) != '|') {
      ++i_;
      Node pipe = make(Node::Kind::kPipe);
      pipe.children.push_back(std::move(left));
      pipe.children.push_back(command(stop_at_newline));
      return pipe;
    }
    return left;
  }

  Node command(bool stop_at_newline) {
    skip_blanks();
    while (peek() == '@') {
      ++i_;
      skip_blanks();
    }
    if (peek() == '(') {
      ++i_;
      // While depth_ is above zero, ends_command() lets ")" end a command. It must go up before
      // the inner sequence is read and down again after the ")".
      ++depth_;
      Node block = make(Node::Kind::kBlock);
      Node inner = sequence(false);
      if (peek() != ')') throw NeedMoreLines();
      ++i_;
      --depth_;
      // Both shapes that sequence() returns are brought to one form, so "(a)" and "(a & b)" each
      // give a kBlock holding its commands directly.
      if (inner.kind == Node::Kind::kSequence) {
        block.children = std::move(inner.children);
      } else {
        block.children.push_back(std::move(inner));
      }
      redirections_only(block);
      return block;
    }
    if (word_at("if")) return if_command(stop_at_newline);
    if (word_at("rem")) {
      // A remark runs to the end of its line: "&" and ">" in it are text.
      Node remark = make(Node::Kind::kCommand);
      while (!at_end() && peek() != '\n') remark.text += s_[i_++];
      return remark;
    }
    return simple();
  }

  // Only the ERRORLEVEL form is accepted. The first child is the command for a true condition and
  // a second, if there is one, is the ELSE branch: "if not errorlevel 1 echo ok" gives negate,
  // level 1 and one child.
  Node if_command(bool stop_at_newline) {
    std::size_t start = i_;
    i_ += 2;
    skip_blanks();
    Node node = make(Node::Kind::kIf);
    if (word_at("/i")) {
      i_ += 2;
      skip_blanks();
    }
    if (word_at("not")) {
      node.negate = true;
      i_ += 3;
      skip_blanks();
    }
    if (!word_at("errorlevel")) return syntax_error(start);
    i_ += 10;
    skip_blanks();
    std::string number;
    while (!at_end() && std::isdigit(static_cast<unsigned char>(peek()))) number += s_[i_++];
    if (number.empty() || (!at_end() && !is_blank(peek()))) return syntax_error(start);
    node.level = std::stoi(number);
    skip_blanks();
    if (peek() == '(') {
      node.children.push_back(command(stop_at_newline));
      std::size_t before = i_;
      // Only blanks are skipped, so ELSE must stand on the same line as the closing ")".
      skip_blanks();
      if (word_at("else")) {
        i_ += 4;
        skip_blanks();
        if (peek() == '(') {
          node.children.push_back(command(stop_at_newline));
        } else {
          node.children.push_back(sequence(true));
        }
      } else {
        i_ = before;
      }
    } else {
      // The rest of the line belongs to the condition, "&" and all, as in cmd.
      node.children.push_back(sequence(true));
    }
    return node;
  }

  Node syntax_error(std::size_t start) {
    // Skip to the end of this command so the rest of the text still parses.
    i_ = start;
    // simple() is run only to move the position, with its quote and caret rules, and its node is
    // dropped: "if exist x echo a & echo b" gives a syntax error node followed by "echo b".
    simple();
    return make(Node::Kind::kSyntaxError);
  }

  bool ends_command(char c) const {
    // Outside a block ")" is ordinary text, as in "echo a)".
    return c == '&' || c == '|' || c == '\n' || (c == ')' && depth_ > 0);
  }

  std::string target() {
    skip_blanks();
    std::string word;
    bool quoted = false;
    // Quotes are dropped but protect blanks and operators between them, and a caret makes the next
    // character literal: "my file".txt in the text gives my file.txt.
    while (!at_end()) {
      char c = peek();
      if (c == '"') {
        quoted = !quoted;
        ++i_;
        continue;
      }
      if (!quoted && (is_blank(c) || ends_command(c) || c == '<' || c == '>')) break;
      if (!quoted && c == '^' && i_ + 1 < s_.size()) {
        ++i_;
        c = peek();
      }
      word += c;
      ++i_;
    }
    return word;
  }

  // A redirection at the current place; false when there is none.
  bool redirection(std::vector<Redirect>& out, std::string& text) {
    char c = peek();
    bool err = false;
    // The digit is a stream number only at the start or after a blank: "echo a 2>f" redirects the
    // error stream, while "echo a2>f" prints "a2" into f.
    if ((c == '1' || c == '2') && peek(1) == '>' && (text.empty() || is_blank(text.back()))) {
      err = c == '2';
      ++i_;
      c = peek();
    }
    if (c == '>') {
      ++i_;
      bool append = peek() == '>';
      if (append) ++i_;
      if (err && peek() == '&' && peek(1) == '1') {
        i_ += 2;
        out.push_back({Redirect::Kind::kErrToOut, {}});
        return true;
      }
      Redirect r;
      r.kind = err ? (append ? Redirect::Kind::kErrAppend : Redirect::Kind::kErrOut)
                   : (append ? Redirect::Kind::kAppend : Redirect::Kind::kOut);
      r.target = target();
      out.push_back(std::move(r));
      return true;
    }
    if (c == '<') {
      ++i_;
      out.push_back({Redirect::Kind::kIn, target()});
      return true;
    }
    return false;
  }

  void redirections_only(Node& node) {
    std::string none;
    for (;;) {
      skip_blanks();
      if (!redirection(node.redirects, none)) return;
    }
  }

  Node simple() {
    Node node = make(Node::Kind::kCommand);
    bool quoted = false;
    while (!at_end()) {
      char c = peek();
      if (c == '"') {
        quoted = !quoted;
        node.text += c;
        ++i_;
        continue;
      }
      if (!quoted) {
        if (ends_command(c)) break;
        if (c == '^') {
          ++i_;
          if (at_end()) break;
          node.text += s_[i_++];
          continue;
        }
        // A redirection may stand in the middle of a command and leaves no trace in its text:
        // "echo a >f b" keeps "echo a  b". Quotes, unlike in target(), stay in the text.
        if (redirection(node.redirects, node.text)) continue;
      }
      node.text += c;
      ++i_;
    }
    return node;
  }

  std::string_view s_;
  std::size_t i_ = 0;
  int depth_ = 0;
};

}  // namespace

Node parse(std::string_view text) {
  return Parser(text).parse_all();
}

}  // namespace host::batch
