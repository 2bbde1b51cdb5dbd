/*
 * Trims a text, turns it into digits 0..217 by way of code page 1252, enciphers the digits and
 * turns them back into UTF-8. The constructor derives two separate keys from the cipher key, one
 * for FF1 and one that shuffles the table for single characters. No salt or tweak is used, so
 * under one key equal texts have equal stored forms.
 */
#include "host/cryptor/text_cipher.h"

#include <openssl/evp.h>

#include <memory>
#include <numeric>

#include "host/codepage.h"
#include "host/cryptor/key_derivation.h"
#include "host/error.h"

namespace host::cryptor {
namespace {

constexpr std::uint32_t kBlank = 0;  // the digit of ' '
constexpr std::uint32_t kNotInAlphabet = 0xFFFF;

// The printable characters of code page 1252, the blank first.
struct Alphabet {
  std::array<unsigned char, TextCipher::kRadix> symbol{};
  std::array<std::uint32_t, 256> digit{};

  Alphabet() {
    digit.fill(kNotInAlphabet);
    std::uint32_t next = 0;
    auto add = [&](int c) {
      symbol[next] = static_cast<unsigned char>(c);
      digit[static_cast<unsigned char>(c)] = next++;
    };
    // The three ranges give 95 + 27 + 96 = 218 symbols, exactly kRadix. The order fixes the digit
    // of each character, so changing it would make existing stored texts unreadable.
    for (int c = 0x20; c <= 0x7E; ++c) add(c);
    for (int c = 0x80; c <= 0x9F; ++c)
      if (c != 0x81 && c != 0x8D && c != 0x8F && c != 0x90 && c != 0x9D) add(c);
    for (int c = 0xA0; c <= 0xFF; ++c) add(c);
  }
};

const Alphabet& alphabet() {
  static const Alphabet table;  // immutable after construction
  return table;
}

std::string_view trim_blanks(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The digits must not be empty; both callers return earlier in that case.
bool has_blank_end(const Digits& d) {
  return d.front() == kBlank || d.back() == kBlank;
}

// A keystream from AES-256 in counter mode: the random numbers of the keyed permutation.
class KeyStream {
 public:
  explicit KeyStream(const Key32& key) : ctx_(EVP_CIPHER_CTX_new()) {
    const std::array<unsigned char, 16> iv{};
    if (!ctx_ ||
        EVP_EncryptInit_ex(ctx_.get(), EVP_aes_256_ctr(), nullptr, key.data(), iv.data()) != 1)
      throw Error("AES-256 is not available");
  }
  std::uint32_t next32() {
    // Enciphering zeros yields the bare keystream, and the context carries on where the last call
    // stopped.
    std::array<unsigned char, 4> zero{}, out{};
    int len = 0;
    if (EVP_EncryptUpdate(ctx_.get(), out.data(), &len, zero.data(), 4) != 1)
      throw Error("AES-256 failed");
    return (std::uint32_t{out[0]} << 24) | (std::uint32_t{out[1]} << 16) |
           (std::uint32_t{out[2]} << 8) | out[3];
  }
  // Uniform below `bound`, by rejection.
  std::uint32_t below(std::uint32_t bound) {
    // The limit is a multiple of the bound, so each remainder is equally likely: for 10 it is
    // 4294967290, and the six values from there up are drawn again.
    const std::uint32_t limit = UINT32_MAX - UINT32_MAX % bound;
    for (;;) {
      const std::uint32_t r = next32();
      if (r < limit) return r % bound;
    }
  }

 private:
  struct Free {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
  };
  std::unique_ptr<EVP_CIPHER_CTX, Free> ctx_;
};

}  // namespace

TextCipher::TextCipher(std::string_view cipher_key)
    : ff1_(derive_key(cipher_key, {}, "xitechcryptor text ff1"), kRadix) {
  // Fisher-Yates over the non-blank digits; the blank maps to itself and is never used.
  std::iota(forward_.begin(), forward_.end(), 0u);
  KeyStream stream(derive_key(cipher_key, {}, "xitechcryptor text single"));
  // With j in 1..i, entry 0 is never swapped. The draws depend only on the key, so each instance
  // with that key rebuilds the same table.
  for (std::uint32_t i = kRadix - 1; i > 1; --i) {
    const std::uint32_t j = 1 + stream.below(i);  // 1..i
    std::swap(forward_[i], forward_[j]);
  }
  for (std::uint32_t i = 0; i < kRadix; ++i) backward_[forward_[i]] = i;
}

Digits TextCipher::to_digits(std::string_view utf8) const {
  const std::string bytes = cp1252::from_utf8(utf8);
  // Comparing the round trip finds characters that the conversion did not preserve, which could
  // not be restored later.
  if (cp1252::to_utf8(bytes) != utf8)
    throw Error("the text holds a character outside code page 1252");
  Digits out;
  out.reserve(bytes.size());
  for (unsigned char c : bytes) {
    const std::uint32_t d = alphabet().digit[c];
    if (d == kNotInAlphabet) throw Error("the text holds a character that is not printable");
    out.push_back(d);
  }
  return out;
}

std::string TextCipher::to_text(const Digits& digits) const {
  std::string bytes;
  bytes.reserve(digits.size());
  for (std::uint32_t d : digits) bytes.push_back(static_cast<char>(alphabet().symbol[d]));
  return cp1252::to_utf8(bytes);
}

std::string TextCipher::encipher(std::string_view text) const {
  Digits d = to_digits(trim_blanks(text));
  if (d.empty()) return {};
  // FF1 needs two digits or more, so a single one uses the table.
  if (d.size() == 1) {
    d[0] = forward_[d[0]];
  } else {
    // The trimmed text lies in the set of texts without a blank end, so the walk along its
    // cycle reaches that set again: a permutation of it.
    do d = ff1_.encrypt(d);
    while (has_blank_end(d));
  }
  return to_text(d);
}

std::string TextCipher::decipher(std::string_view stored) const {
  Digits d = to_digits(trim_blanks(stored));
  if (d.empty()) return {};
  if (d.size() == 1) {
    d[0] = backward_[d[0]];
  } else {
    // Walks the same cycle backwards. The forms that encipher() passed over all have a blank end,
    // so the first one without is the original text.
    do d = ff1_.decrypt(d);
    while (has_blank_end(d));
  }
  return to_text(d);
}

}  // namespace host::cryptor
