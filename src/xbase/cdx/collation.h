#pragma once
// Collations of text keys: a byte-for-byte transform of code page 1252 text, so that tags of
// every collation compare their keys as plain bytes.
//
//   MACHINE  the bytes as stored.
//   GENERAL  letters without case or accent: "a", "A", "á", "Á", "ä" weigh the same; "ñ" and
//            "Ñ" weigh as "N"; "ç" as "C"; "æ" and "œ" as "A" and "O"; "ß" as "S".
//   SPANISH  as GENERAL, except that "ñ" and "Ñ" are a letter of their own between "N" and "O".
//
// Every other byte keeps its place relative to the others, and the blank stays 0x20, so that
// trailing blanks compress in every collation.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace xbase::cdx {

enum class Collation : std::uint8_t { machine, general, spanish };

// "MACHINE", "GENERAL", "SPANISH", letter case and blanks around ignored; nullopt otherwise.
std::optional<Collation> parse_collation(std::string_view name);
std::string_view collation_name(Collation collation);

// The weight of each byte.
const std::array<unsigned char, 256>& collation_weights(Collation collation);
// Applies the weights in place.
void collate(std::string& bytes, Collation collation);
void collate(std::span<char> bytes, Collation collation);

}  // namespace xbase::cdx
