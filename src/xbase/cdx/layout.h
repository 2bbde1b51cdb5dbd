#pragma once
// The compound index file, page by page. Facts from the published compact and compound index
// layouts; the fields marked "ours" sit in bytes that layout reserves and other readers ignore.
//
//   file      = directory header (1024 bytes) + 512-byte pages
//   header    = 1024 bytes, used by the directory and by every tag:
//     0   u32 le  root node offset
//     4   u32 le  free page list (-1: none; only the directory's is used)
//     8   u32 be  change counter
//     12  u16 le  key length
//     14  u8      options: 0x01 unique, 0x04 candidate (ours), 0x08 FOR clause,
//                 0x20 compact, 0x40 compound, 0x80 structural directory
//     15  u8      signature (1)
//     16  u32 le  record count of the table when the file was last written (ours; directory)
//     20  u8      key type: 'C' text, 'N' number, 'D' date, 'T' date-time, 'L' logical (ours)
//     24  char[8] collation name, NUL-padded (ours)
//     502 u16 le  order: 0 ascending, 1 descending
//     504 u16 le  expression pool length (key + FOR, each with its NUL)
//     506 u16 le  FOR expression length (with its NUL)
//     510 u16 le  key expression length (with its NUL)
//     512 pool    key expression, NUL, FOR expression, NUL
//   node      = 512 bytes:
//     0   u16 le  attributes: 0 interior, 1 root, 2 leaf (sums)
//     2   u16 le  number of keys
//     4   u32 le  left sibling (-1: none)
//     8   u32 le  right sibling (-1: none)
//     interior: from 12, per key: key bytes, record number u32 be, child offset u32 be;
//               the key is the greatest (key, record) pair below that child.
//     leaf:     12 u16 free bytes, 14 u32 record mask, 18 u8 duplicate mask, 19 u8 trailing
//               mask, 20 u8 record bits, 21 u8 duplicate bits, 22 u8 trailing bits, 23 u8 entry
//               bytes; from 24 the entries (record number, then duplicate count, then trailing
//               count, little-endian bit fields); the keys' remaining bytes packed from the
//               page's end backwards. A key repeats `duplicate` leading bytes of the key before
//               it and drops `trailing` blanks (0x20 for text keys, 0x00 for the others).
#include <cstddef>
#include <cstdint>

namespace xbase::cdx {

inline constexpr std::uint32_t page_size = 512;
inline constexpr std::uint32_t header_size = 1024;
inline constexpr std::uint32_t no_page = 0xFFFFFFFFu;
inline constexpr std::size_t max_key_length = 240;
inline constexpr std::size_t tag_name_length = 10;

namespace header {
inline constexpr std::size_t root = 0;
inline constexpr std::size_t free_list = 4;
inline constexpr std::size_t counter = 8;
inline constexpr std::size_t key_length = 12;
inline constexpr std::size_t options = 14;
inline constexpr std::size_t signature = 15;
inline constexpr std::size_t record_count = 16;
inline constexpr std::size_t key_type = 20;
inline constexpr std::size_t collation = 24;
inline constexpr std::size_t collation_length = 8;
inline constexpr std::size_t order = 502;
inline constexpr std::size_t pool_length = 504;
inline constexpr std::size_t for_length = 506;
inline constexpr std::size_t key_expr_length = 510;
inline constexpr std::size_t pool = 512;
inline constexpr std::size_t pool_capacity = 512;
}  // namespace header

namespace option {
inline constexpr std::uint8_t unique = 0x01;
inline constexpr std::uint8_t candidate = 0x04;
inline constexpr std::uint8_t has_for = 0x08;
inline constexpr std::uint8_t compact = 0x20;
inline constexpr std::uint8_t compound = 0x40;
inline constexpr std::uint8_t directory = 0x80;
}  // namespace option

namespace node {
inline constexpr std::uint16_t interior = 0;
inline constexpr std::uint16_t root = 1;
inline constexpr std::uint16_t leaf = 2;
inline constexpr std::size_t interior_entries = 12;
inline constexpr std::size_t leaf_entries = 24;
}  // namespace node

}  // namespace xbase::cdx
