/*
 * Cuts an expression's text into a flat list of lexemes, each with its token, the offset where it
 * starts and, for numbers, names, texts and dates, its characters. At each position the forms are
 * tried in a fixed order, with dotted words before numbers and two-character operators before
 * single ones. The list is closed by an end token placed at the source's length. A character that
 * fits no form, or an unclosed quote or brace, raises a syntax error quoting the whole source.
 */
#include "xbase/expr/lexer.h"

#include <cctype>

#include "xbase/error.h"
#include "xbase/expr/syntax.h"

namespace xbase::expr {

void throw_syntax(std::string_view source) {
  throw Error(syntax_error, "Syntax error in \"" + std::string(source) + "\".");
}

namespace {

bool name_start(char c) {
  // The cast matters because the character functions are undefined for negative values, which
  // bytes above 127 can be where char is signed.
  return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
bool name_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// ".AND.", ".T." and the other dotted words; 0 characters when none starts here.
std::size_t dotted_word(std::string_view rest, Token& token) {
  static constexpr struct {
    std::string_view word;
    Token token;
  } words[] = {{".AND.", Token::and_}, {".OR.", Token::or_},   {".NOT.", Token::not_},
               {".T.", Token::true_},  {".F.", Token::false_}, {".Y.", Token::true_},
               {".N.", Token::false_}};
  for (const auto& w : words) {
    // Letter case is ignored, so ".and." matches too. The size test keeps a shorter rest from
    // being compared.
    if (rest.size() >= w.word.size() && upper(rest.substr(0, w.word.size())) == w.word) {
      token = w.token;
      return w.word.size();
    }
  }
  return 0;
}

}  // namespace

std::vector<Lexeme> tokenize(std::string_view source) {
  std::vector<Lexeme> out;
  std::size_t i = 0;
  const auto add = [&](Token token, std::size_t length, std::string text = {}) {
    // The offset must be recorded before i moves on, since it marks where the lexeme starts.
    out.push_back({token, std::move(text), i});
    i += length;
  };
  while (i < source.size()) {
    const char c = source[i];
    const std::string_view rest = source.substr(i);
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      ++i;
      continue;
    }
    // Dotted words are tried first, or ".T." would fall apart into a dot, a name and a dot. When
    // none matches, the point may still begin a number such as ".5" or become a dot token.
    if (c == '.') {
      Token token{};
      if (const std::size_t n = dotted_word(rest, token)) {
        add(token, n);
        continue;
      }
    }
    if (std::isdigit(static_cast<unsigned char>(c)) ||
        (c == '.' && rest.size() > 1 && std::isdigit(static_cast<unsigned char>(rest[1])))) {
      std::size_t n = 0;
      while (n < rest.size() && std::isdigit(static_cast<unsigned char>(rest[n]))) ++n;
      // A point followed by a letter is left out of the number, so "1.AND." gives 1 and then the
      // dotted word. "1.5" and a final "1." keep their point.
      if (n < rest.size() && rest[n] == '.' &&
          !(rest.size() > n + 1 && std::isalpha(static_cast<unsigned char>(rest[n + 1])))) {
        ++n;
        while (n < rest.size() && std::isdigit(static_cast<unsigned char>(rest[n]))) ++n;
      }
      add(Token::number, n, std::string(rest.substr(0, n)));
      continue;
    }
    if (name_start(c)) {
      std::size_t n = 1;
      while (n < rest.size() && name_char(rest[n])) ++n;
      // Names are stored in upper case, the form find_function() compares with.
      add(Token::name, n, upper(rest.substr(0, n)));
      continue;
    }
    if (c == '"' || c == '\'' || c == '[') {
      const char close = c == '[' ? ']' : c;
      // The text runs to the first closing mark, with no escape for that mark inside it; another
      // kind of quote can enclose it instead. For 'ab' the end is 3, so two characters are kept
      // and four are consumed.
      const std::size_t end = rest.find(close, 1);
      if (end == std::string_view::npos) throw_syntax(source);
      add(Token::text, end + 1, std::string(rest.substr(1, end - 1)));
      continue;
    }
    if (c == '{') {
      const std::size_t end = rest.find('}');
      if (end == std::string_view::npos) throw_syntax(source);
      // The characters between the braces are passed on as they are, without a check that they
      // form a date.
      add(Token::date, end + 1, std::string(rest.substr(1, end - 1)));
      continue;
    }
    // Pairs come before single characters, or "<=" would be read as less and then equal. At the
    // last character this holds just one, so no pair matches.
    const auto two = rest.substr(0, 2);
    if (two == "==") {
      add(Token::identical, 2);
      continue;
    }
    if (two == "<>" || two == "!=") {
      add(Token::not_equal, 2);
      continue;
    }
    if (two == "<=") {
      add(Token::less_equal, 2);
      continue;
    }
    if (two == ">=") {
      add(Token::greater_equal, 2);
      continue;
    }
    if (two == "**") {
      add(Token::power, 2);
      continue;
    }
    if (two == "->") {
      add(Token::arrow, 2);
      continue;
    }
    switch (c) {
      case '(':
        add(Token::lparen, 1);
        continue;
      case ')':
        add(Token::rparen, 1);
        continue;
      case ',':
        add(Token::comma, 1);
        continue;
      case '+':
        add(Token::plus, 1);
        continue;
      case '-':
        add(Token::minus, 1);
        continue;
      case '*':
        add(Token::star, 1);
        continue;
      case '/':
        add(Token::slash, 1);
        continue;
      case '%':
        add(Token::percent, 1);
        continue;
      case '^':
        add(Token::power, 1);
        continue;
      case '=':
        add(Token::equal, 1);
        continue;
      case '#':
        add(Token::not_equal, 1);
        continue;
      case '<':
        add(Token::less, 1);
        continue;
      case '>':
        add(Token::greater, 1);
        continue;
      case '$':
        add(Token::contained, 1);
        continue;
      case '!':
        add(Token::not_, 1);
        continue;
      case '.':
        add(Token::dot, 1);
        continue;
      default:
        throw_syntax(source);
    }
  }
  // An empty or blank source yields just this token.
  out.push_back({Token::end, {}, source.size()});
  return out;
}

}  // namespace xbase::expr
