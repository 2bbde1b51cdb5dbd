#include "host/batch/words.h"

namespace host::batch {

std::vector<Word> split_words(std::string_view line) {
  std::vector<Word> words;
  Word current;
  bool in_word = false;
  bool in_quotes = false;
  for (char c : line) {
    if (c == '"') {
      if (!in_word) current.leading_quote = true;
      in_quotes = !in_quotes;
      current.quoted = true;
      in_word = true;
    } else if (!in_quotes && (c == ' ' || c == '\t')) {
      if (in_word) words.push_back(std::move(current));
      current = {};
      in_word = false;
    } else {
      current.text += c;
      in_word = true;
    }
  }
  if (in_word) words.push_back(std::move(current));
  return words;
}

std::vector<std::string> split_texts(std::string_view line) {
  std::vector<std::string> texts;
  for (auto& word : split_words(line)) texts.push_back(std::move(word.text));
  return texts;
}

}  // namespace host::batch
