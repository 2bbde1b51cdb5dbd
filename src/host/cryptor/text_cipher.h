#pragma once
// The component's text cipher. A stored form has the length of the text, uses the same
// alphabet (the printable characters of code page 1252) and never begins or ends with a blank,
// so it fits a character field sized for the plain value and survives the field's trimming.
// Texts of two or more characters go through FF1 over AES-256, walking the cycle past forms
// with a blank at either end; a single character goes through a keyed permutation of the
// alphabet without the blank.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/cryptor/ff1.h"

namespace host::cryptor {

class TextCipher {
 public:
  // Throws host::Error for an empty key.
  explicit TextCipher(std::string_view cipher_key);

  // Texts are UTF-8; blanks around them are dropped first. Throws host::Error for a character
  // outside the alphabet.
  std::string encipher(std::string_view text) const;
  std::string decipher(std::string_view stored) const;

  static constexpr std::uint32_t kRadix = 218;

 private:
  Digits to_digits(std::string_view utf8) const;
  std::string to_text(const Digits& digits) const;

  Ff1 ff1_;
  std::array<std::uint32_t, kRadix> forward_{};  // single-character permutation (blank fixed)
  std::array<std::uint32_t, kRadix> backward_{};
};

}  // namespace host::cryptor
