#include "xbase/cdx/collation.h"

#include <algorithm>
#include <cctype>

namespace xbase::cdx {

namespace {

// The letter a byte of code page 1252 folds to (upper case, accent dropped), or 0 when the
// byte is no letter. 'n' + 1 marks the Spanish eñe, which sorts after "N".
constexpr int base_letter(unsigned char b, bool spanish) {
  if (b >= 'A' && b <= 'Z') return b;
  if (b >= 'a' && b <= 'z') return b - 'a' + 'A';
  switch (b) {
    case 0x8A:
    case 0x9A:
    case 0xDF:
      return 'S';  // Š š ß
    case 0x8C:
    case 0x9C:
      return 'O';  // Œ œ
    case 0x8E:
    case 0x9E:
      return 'Z';  // Ž ž
    case 0x9F:
    case 0xDD:
    case 0xFD:
    case 0xFF:
      return 'Y';  // Ÿ Ý ý ÿ
    case 0xC7:
    case 0xE7:
      return 'C';  // Ç ç
    case 0xD0:
    case 0xF0:
      return 'D';  // Ð ð
    case 0xD1:
    case 0xF1:
      return spanish ? 'N' * 2 + 1 : 'N';  // Ñ ñ
    case 0xD8:
    case 0xF8:
      return 'O';  // Ø ø
    default:
      break;
  }
  if ((b >= 0xC0 && b <= 0xC6) || (b >= 0xE0 && b <= 0xE6)) return 'A';
  if ((b >= 0xC8 && b <= 0xCB) || (b >= 0xE8 && b <= 0xEB)) return 'E';
  if ((b >= 0xCC && b <= 0xCF) || (b >= 0xEC && b <= 0xEF)) return 'I';
  if ((b >= 0xD2 && b <= 0xD6) || (b >= 0xF2 && b <= 0xF6)) return 'O';
  if ((b >= 0xD9 && b <= 0xDC) || (b >= 0xF9 && b <= 0xFC)) return 'U';
  return 0;
}

// Place of a byte in the collation's order, on a scale where every byte and letter has room:
// letters take their upper-case place (the eñe half a step after "N"), the rest their own.
constexpr int rank(unsigned char b, bool spanish) {
  const int letter = base_letter(b, spanish);
  if (letter == 'N' * 2 + 1) return 'N' * 2 + 1;
  return (letter != 0 ? letter : b) * 2;
}

constexpr std::array<unsigned char, 256> weights_of(bool folded, bool spanish) {
  std::array<unsigned char, 256> weights{};
  if (!folded) {
    for (int b = 0; b < 256; ++b) weights[b] = static_cast<unsigned char>(b);
    return weights;
  }
  // Dense ranks: every distinct place gets the next weight, so they stay within a byte and
  // everything below "A" keeps its own value.
  std::array<int, 256> ranks{};
  for (int b = 0; b < 256; ++b) ranks[b] = rank(static_cast<unsigned char>(b), spanish);
  std::array<int, 256> sorted = ranks;
  std::sort(sorted.begin(), sorted.end());
  const auto last = std::unique(sorted.begin(), sorted.end());
  for (int b = 0; b < 256; ++b)
    weights[b] = static_cast<unsigned char>(std::lower_bound(sorted.begin(), last, ranks[b]) -
                                            sorted.begin());
  return weights;
}

constexpr std::array<unsigned char, 256> machine_weights = weights_of(false, false);
constexpr std::array<unsigned char, 256> general_weights = weights_of(true, false);
constexpr std::array<unsigned char, 256> spanish_weights = weights_of(true, true);
static_assert(spanish_weights['N'] + 1 == spanish_weights[0xD1] &&
              spanish_weights[0xD1] + 1 == spanish_weights['O']);
static_assert(general_weights[' '] == ' ' && spanish_weights[' '] == ' ');

}  // namespace

std::optional<Collation> parse_collation(std::string_view name) {
  while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  std::string upper(name);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (upper == "MACHINE") return Collation::machine;
  if (upper == "GENERAL") return Collation::general;
  if (upper == "SPANISH") return Collation::spanish;
  return std::nullopt;
}

std::string_view collation_name(Collation collation) {
  switch (collation) {
    case Collation::machine:
      return "MACHINE";
    case Collation::general:
      return "GENERAL";
    case Collation::spanish:
      return "SPANISH";
  }
  return "MACHINE";
}

const std::array<unsigned char, 256>& collation_weights(Collation collation) {
  switch (collation) {
    case Collation::general:
      return general_weights;
    case Collation::spanish:
      return spanish_weights;
    case Collation::machine:
      break;
  }
  return machine_weights;
}

void collate(std::string& bytes, Collation collation) {
  collate(std::span<char>(bytes), collation);
}

void collate(std::span<char> bytes, Collation collation) {
  if (collation == Collation::machine) return;
  const auto& weights = collation_weights(collation);
  for (char& c : bytes) c = static_cast<char>(weights[static_cast<unsigned char>(c)]);
}

}  // namespace xbase::cdx
