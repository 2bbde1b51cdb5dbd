// FF1 over AES-256 against the published NIST sample vectors.
#include "host/cryptor/ff1.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace host::cryptor {
namespace {

// Two characters make one byte, so "2B" gives 43. An odd character at the end is dropped, and an
// empty text gives an empty tweak.
std::vector<unsigned char> from_hex(const std::string& hex) {
  std::vector<unsigned char> out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

// Maps 0-9 to 0-9 and a-z to 10-35, as radix 36 needs: "a" becomes 10 and "z" becomes 35. Letters
// must be lower case, since capitals would come out as wrong values.
Digits digits(const std::string& text) {
  Digits out;
  for (char c : text) out.push_back(c <= '9' ? c - '0' : c - 'a' + 10);
  return out;
}

Aes256Key sample_key() {
  const auto bytes = from_hex("2B7E151628AED2A6ABF7158809CF4F3CEF4359D8D580AA4F7F036D6F04FC6A94");
  Aes256Key key{};
  std::copy(bytes.begin(), bytes.end(), key.begin());
  return key;
}

struct Sample {
  const char* name;
  std::uint32_t radix;
  const char* tweak;
  const char* plain;
  const char* cipher;
};

class Ff1Samples : public testing::TestWithParam<Sample> {};

// Both directions are held against the published values. A round trip alone would also pass if
// encrypt and decrypt shared the same mistake.
TEST_P(Ff1Samples, EncryptsAndDecryptsTheSample) {
  const Sample& s = GetParam();
  const Ff1 ff1(sample_key(), s.radix);
  const auto tweak = from_hex(s.tweak);
  EXPECT_EQ(ff1.encrypt(digits(s.plain), tweak), digits(s.cipher));
  EXPECT_EQ(ff1.decrypt(digits(s.cipher), tweak), digits(s.plain));
}

INSTANTIATE_TEST_SUITE_P(NistAes256, Ff1Samples,
                         testing::Values(Sample{"sample7", 10, "", "0123456789", "6657667009"},
                                         Sample{"sample8", 10, "39383736353433323130", "0123456789",
                                                "1001623463"},
                                         Sample{"sample9", 36, "3737373770717273373737",
                                                "0123456789abcdefghi", "xs8a0azh2avyalyzuwd"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Ff1, RefusesTooShortInputsAndForeignDigits) {
  const Ff1 ff1(sample_key(), 10);
  // A single digit is too short to be split into two halves. In the next call the length is
  // enough, but 10 is not a digit in radix 10.
  EXPECT_ANY_THROW(ff1.encrypt(Digits{7}));
  EXPECT_ANY_THROW(ff1.encrypt(Digits{1, 10}));
}

TEST(Ff1, RoundTripsOddAndLongLengthsInALargeRadix) {
  const Ff1 ff1(sample_key(), 218);
  // Length 2 is the shortest used here, and 3 and 17 can't be split into equal halves.
  for (std::size_t n : {2u, 3u, 17u, 254u}) {
    Digits plain(n);
    // Steps of 37 modulo 218 spread the digits over the radix: the sequence starts 0, 37, 74 and
    // wraps at i = 6, where 222 becomes 4.
    for (std::size_t i = 0; i < n; ++i) plain[i] = static_cast<std::uint32_t>((i * 37) % 218);
    const Digits cipher = ff1.encrypt(plain);
    EXPECT_EQ(cipher.size(), n);
    EXPECT_NE(cipher, plain);
    EXPECT_EQ(ff1.decrypt(cipher), plain);
  }
}

}  // namespace
}  // namespace host::cryptor
