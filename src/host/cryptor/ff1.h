#pragma once
// FF1 format-preserving encryption over AES-256 (NIST SP 800-38G): a keyed permutation of the
// digit strings of one length and radix. Digits are numbers below the radix, most significant
// first.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace host::cryptor {

using Digits = std::vector<std::uint32_t>;
using Aes256Key = std::array<unsigned char, 32>;

class Ff1 {
 public:
  // Throws host::Error when the radix is outside 2..65536.
  Ff1(const Aes256Key& key, std::uint32_t radix);
  Ff1(Ff1&&) noexcept;
  Ff1& operator=(Ff1&&) noexcept;
  ~Ff1();

  std::uint32_t radix() const { return radix_; }
  // Both need at least two digits, each below the radix; throw host::Error otherwise.
  Digits encrypt(const Digits& plain, std::span<const unsigned char> tweak = {}) const;
  Digits decrypt(const Digits& cipher, std::span<const unsigned char> tweak = {}) const;

 private:
  struct Aes;
  Digits run(const Digits& in, std::span<const unsigned char> tweak, bool forward) const;

  std::unique_ptr<Aes> aes_;
  std::uint32_t radix_;
};

}  // namespace host::cryptor
