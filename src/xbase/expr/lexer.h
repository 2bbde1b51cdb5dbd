#pragma once
// Tokens of xBase expressions: names, literals, operators and the dotted words.
#include <string>
#include <string_view>
#include <vector>

namespace xbase::expr {

enum class Token {
  end,
  name,
  number,
  text,
  date,
  lparen,
  rparen,
  comma,
  plus,
  minus,
  star,
  slash,
  percent,
  power,
  equal,
  identical,
  not_equal,
  less,
  less_equal,
  greater,
  greater_equal,
  contained,
  and_,
  or_,
  not_,
  true_,
  false_,
  arrow,
  dot
};

struct Lexeme {
  Token token = Token::end;
  std::string text;  // names upper-cased; literals' contents (texts in UTF-8 as written)
  std::size_t at = 0;
};

// Throws Error(10) for a character that starts no token or an unterminated literal.
std::vector<Lexeme> tokenize(std::string_view source);

}  // namespace xbase::expr
