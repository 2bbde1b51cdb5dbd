/*
 * Runs a ten-round Feistel network over digit strings, with the arithmetic done in OpenSSL big
 * numbers. Each round turns one half of the digits into a number, passes it through an AES-based
 * MAC together with the lengths, radix, tweak and round number, and combines the result with the
 * other half modulo a power of the radix. Encryption and decryption share one routine: going back,
 * the rounds run in reverse order and subtraction replaces addition.
 */
#include "host/cryptor/ff1.h"

#include <openssl/bn.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "host/error.h"

namespace host::cryptor {
namespace {

constexpr std::size_t kBlock = 16;
using Block = std::array<unsigned char, kBlock>;

struct BnFree {
  void operator()(BIGNUM* bn) const { BN_free(bn); }
};
struct BnCtxFree {
  void operator()(BN_CTX* ctx) const { BN_CTX_free(ctx); }
};
using Bn = std::unique_ptr<BIGNUM, BnFree>;
using BnCtx = std::unique_ptr<BN_CTX, BnCtxFree>;

Bn new_bn() {
  Bn bn(BN_new());
  if (!bn) throw Error("FF1: out of memory");
  return bn;
}

void check(int ok) {
  if (ok != 1) throw Error("FF1: big-number arithmetic failed");
}

// NUM_radix: the digits as a number, the first digit most significant.
Bn number_of(const Digits& digits, std::size_t from, std::size_t count, std::uint32_t radix) {
  Bn n = new_bn();
  BN_zero(n.get());
  // Horner's rule: with radix 218 the digits 3, 5 give 3 * 218 + 5 = 659.
  for (std::size_t i = from; i < from + count; ++i) {
    check(BN_mul_word(n.get(), radix));
    check(BN_add_word(n.get(), digits[i]));
  }
  return n;
}

// STR_radix^m: the number as m digits.
Digits digits_of(BIGNUM* n, std::size_t m, std::uint32_t radix) {
  Digits out(m);
  // Digits come out least significant first, so the output is filled from its end. The division
  // leaves the quotient in n, so the caller's number is used up. A fixed m keeps leading zeros: 5
  // with m = 3 gives 0, 0, 5.
  for (std::size_t i = m; i-- > 0;) {
    BN_ULONG rest = BN_div_word(n, radix);
    if (rest == static_cast<BN_ULONG>(-1)) throw Error("FF1: big-number arithmetic failed");
    out[i] = static_cast<std::uint32_t>(rest);
  }
  return out;
}

Bn power(std::uint32_t radix, std::size_t exponent, BN_CTX* ctx) {
  Bn base = new_bn(), exp = new_bn(), result = new_bn();
  check(BN_set_word(base.get(), radix));
  check(BN_set_word(exp.get(), exponent));
  check(BN_exp(result.get(), base.get(), exp.get(), ctx));
  return result;
}

// Keeps only the low `bytes` bytes of the value; 218 in three bytes is 0, 0, 218.
void put_be(unsigned char* out, std::uint64_t value, std::size_t bytes) {
  for (std::size_t i = bytes; i-- > 0;) {
    out[i] = static_cast<unsigned char>(value & 0xFF);
    value >>= 8;
  }
}

}  // namespace

// AES-256 in ECB mode, one block at a time: the cipher function CIPH of the mode.
struct Ff1::Aes {
  explicit Aes(const Aes256Key& key) : ctx(EVP_CIPHER_CTX_new()) {
    if (!ctx || EVP_EncryptInit_ex(ctx, EVP_aes_256_ecb(), nullptr, key.data(), nullptr) != 1 ||
        EVP_CIPHER_CTX_set_padding(ctx, 0) != 1)
      throw Error("FF1: AES-256 is not available");
  }
  ~Aes() { EVP_CIPHER_CTX_free(ctx); }
  Aes(const Aes&) = delete;
  Aes& operator=(const Aes&) = delete;

  // A whole block leaves nothing buffered in the context and ECB does not chain, so the result
  // depends on this block and the key alone.
  Block cipher(const Block& in) const {
    Block out{};
    int len = 0;
    if (EVP_EncryptUpdate(ctx, out.data(), &len, in.data(), static_cast<int>(kBlock)) != 1 ||
        len != static_cast<int>(kBlock))
      throw Error("FF1: AES-256 failed");
    return out;
  }

  // PRF: CBC-MAC with a zero IV over a whole number of blocks.
  Block mac(const std::vector<unsigned char>& data) const {
    Block y{};
    // The size must be a multiple of 16, or the inner loop would read past the end; run() pads its
    // buffer to ensure this.
    for (std::size_t at = 0; at < data.size(); at += kBlock) {
      for (std::size_t j = 0; j < kBlock; ++j) y[j] ^= data[at + j];
      y = cipher(y);
    }
    return y;
  }

  EVP_CIPHER_CTX* ctx;
};

Ff1::Ff1(const Aes256Key& key, std::uint32_t radix)
    : aes_(std::make_unique<Aes>(key)), radix_(radix) {
  if (radix < 2 || radix > 65536) throw Error("FF1: radix out of range");
}

// The special members are defined here, where Aes is a complete type, because unique_ptr needs
// that to destroy it.
Ff1::Ff1(Ff1&&) noexcept = default;
Ff1& Ff1::operator=(Ff1&&) noexcept = default;
Ff1::~Ff1() = default;

Digits Ff1::encrypt(const Digits& plain, std::span<const unsigned char> tweak) const {
  return run(plain, tweak, true);
}

Digits Ff1::decrypt(const Digits& cipher, std::span<const unsigned char> tweak) const {
  return run(cipher, tweak, false);
}

Digits Ff1::run(const Digits& in, std::span<const unsigned char> tweak, bool forward) const {
  const std::size_t n = in.size();
  // Two digits are the least that give both halves a digit, and the upper bound lets the length
  // fit the four bytes it gets in P.
  if (n < 2 || n > 0xFFFFFFFFu) throw Error("FF1: the text must have at least two digits");
  if (std::any_of(in.begin(), in.end(), [&](std::uint32_t d) { return d >= radix_; }))
    throw Error("FF1: digit outside the radix");
  const std::size_t t = tweak.size();
  // For an odd length the second half is the longer: n = 5 gives u = 2 and v = 3.
  const std::size_t u = n / 2, v = n - u;

  BnCtx ctx(BN_CTX_new());
  if (!ctx) throw Error("FF1: out of memory");
  Bn radix_u = power(radix_, u, ctx.get());
  Bn radix_v = power(radix_, v, ctx.get());

  // b: bytes of the largest number of v digits; d: bytes taken from the PRF output.
  Bn largest = new_bn();
  check(BN_copy(largest.get(), radix_v.get()) ? 1 : 0);
  check(BN_sub_word(largest.get(), 1));
  const std::size_t b = static_cast<std::size_t>(std::max(BN_num_bytes(largest.get()), 1));
  // At least four bytes more than b, which keeps the bias of the later reduction modulo the radix
  // power small. With radix 218 and v = 2 the largest number is 47523, so b = 2 and d = 8.
  const std::size_t d = 4 * ((b + 3) / 4) + 4;

  // P, then the fixed part of Q (tweak and zero padding).
  std::vector<unsigned char> pq(kBlock);
  pq[0] = 1;
  pq[1] = 2;
  pq[2] = 1;
  put_be(&pq[3], radix_, 3);
  pq[6] = 10;
  pq[7] = static_cast<unsigned char>(u % 256);
  put_be(&pq[8], n, 4);
  put_be(&pq[12], t, 4);
  pq.insert(pq.end(), tweak.begin(), tweak.end());
  // Makes tweak, padding, round byte and number fill whole blocks: with no tweak and b = 2, 13
  // zeros + 1 + 2 = 16. The outer modulo gives 0 rather than 16 when they already fit.
  const std::size_t pad = (kBlock - (t + b + 1) % kBlock) % kBlock;
  pq.insert(pq.end(), pad, 0);
  const std::size_t round_at = pq.size();
  // Everything before round_at stays the same for the whole run; the loop overwrites only the
  // round byte and the b bytes after it.
  pq.resize(round_at + 1 + b);

  Digits a(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(u));
  Digits bd(in.begin() + static_cast<std::ptrdiff_t>(u), in.end());
  Bn y = new_bn(), c = new_bn();
  std::vector<unsigned char> s(((d + kBlock - 1) / kBlock) * kBlock);

  for (int step = 0; step < 10; ++step) {
    const int i = forward ? step : 9 - step;
    // The half that feeds the round function: B going forward, A going back.
    const Digits& feed = forward ? bd : a;
    pq[round_at] = static_cast<unsigned char>(i);
    Bn feed_number = number_of(feed, 0, feed.size(), radix_);
    // Padded to exactly b bytes, so a small number does not shift or shorten the MAC input.
    if (BN_bn2binpad(feed_number.get(), &pq[round_at + 1], static_cast<int>(b)) < 0)
      throw Error("FF1: big-number arithmetic failed");

    const Block r = aes_->mac(pq);
    std::copy(r.begin(), r.end(), s.begin());
    // The MAC yields 16 bytes; when d is larger, further blocks come from enciphering r XOR j. For
    // d = 20, s holds 32 bytes, one extra block is made and 20 bytes are used.
    for (std::size_t j = 1; j * kBlock < d; ++j) {
      Block x = r;
      Block counter{};
      put_be(counter.data() + 8, j, 8);
      for (std::size_t k = 0; k < kBlock; ++k) x[k] ^= counter[k];
      const Block e = aes_->cipher(x);
      std::copy(e.begin(), e.end(), s.begin() + static_cast<std::ptrdiff_t>(j * kBlock));
    }
    if (!BN_bin2bn(s.data(), static_cast<int>(d), y.get()))
      throw Error("FF1: big-number arithmetic failed");

    const bool even = i % 2 == 0;
    // The halves swap places each round, so their lengths alternate. With n = 5, round 0 replaces
    // the two-digit half and round 1 the three-digit one; after ten rounds a has u digits again.
    const std::size_t m = even ? u : v;
    BIGNUM* modulus = even ? radix_u.get() : radix_v.get();
    if (forward) {
      Bn num_a = number_of(a, 0, a.size(), radix_);
      check(BN_mod_add(c.get(), num_a.get(), y.get(), modulus, ctx.get()));
      Digits next = digits_of(c.get(), m, radix_);
      // `feed` refers to bd here and to a in the other branch, so the halves may be moved only
      // once y and the new digits have been computed.
      a = std::move(bd);
      bd = std::move(next);
    } else {
      Bn num_b = number_of(bd, 0, bd.size(), radix_);
      check(BN_mod_sub(c.get(), num_b.get(), y.get(), modulus, ctx.get()));
      Digits next = digits_of(c.get(), m, radix_);
      bd = std::move(a);
      a = std::move(next);
    }
  }
  a.insert(a.end(), bd.begin(), bd.end());
  return a;
}

}  // namespace host::cryptor
