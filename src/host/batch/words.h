#pragma once
// Words of a Windows command line as the host's programs read their arguments: blanks and tabs
// separate, double quotes group a run of text and are dropped, everything else stays as written
// (backslashes too, so "C:\Velmora\" is the folder with its trailing backslash).
#include <string>
#include <string_view>
#include <vector>

namespace host::batch {

struct Word {
  std::string text;
  bool quoted = false;         // some part of it stood in double quotes
  bool leading_quote = false;  // it began with a double quote: never an option
};

std::vector<Word> split_words(std::string_view line);
std::vector<std::string> split_texts(std::string_view line);

}  // namespace host::batch
