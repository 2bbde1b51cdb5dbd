/*
 * Converts between the raw bytes of a table header and DbfHeader, whose Structure holds the
 * columns. For reading, declared_header_length tells from the prologue how long the header is, and
 * parse_header needs at least that many bytes to check and decode it. serialize_header goes the
 * other way and takes the version byte and the memo flag from the structure. Both directions rely
 * on the same byte positions, so a change to one has to be matched in the other.
 */
#include "xbase/dbf_header.h"

#include <cstring>
#include <ctime>
#include <vector>

#include "xbase/error.h"
#include "xbase/field_codec.h"

namespace xbase::detail {

namespace field_flag {
constexpr std::uint8_t system = 0x01;
constexpr std::uint8_t nullable = 0x02;
constexpr std::uint8_t binary = 0x04;
// Both bits together mark an autoincrementing column. The mask contains the binary bit 0x04, so a
// test must compare against the whole mask; a nonzero test would take a plain binary column for a
// counter.
constexpr std::uint8_t autoincrement = 0x0C;
}  // namespace field_flag

std::uint32_t read_u32(const char* p) {
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  // Unsigned bytes keep values from 0x80 up from sign-extending, and the shifts give the same
  // result on any host byte order: 2C 01 00 00 reads as 300.
  return std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 |
         std::uint32_t{b[3]} << 24;
}

std::uint16_t read_u16(const char* p) {
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  return static_cast<std::uint16_t>(b[0] | b[1] << 8);
}

void write_u32(char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<char>(v >> (8 * i) & 0xFF);
}

void write_u16(char* p, std::uint16_t v) {
  p[0] = static_cast<char>(v & 0xFF);
  p[1] = static_cast<char>(v >> 8);
}

bool DbfHeader::has_memo_file() const {
  if (version == 0xF5 || version == 0x83 || version == 0x8B) return true;
  // Some writers leave the memo flag off; the memo columns tell as well.
  if ((version & 0xF0) == 0x30)
    return (table_flags & table_flag::memo) != 0 || structure.has_memo();
  return false;
}

namespace {

bool is_vfp(std::uint8_t version) {
  return version >= 0x30 && version <= 0x32;
}

bool known_version(std::uint8_t version) {
  return is_vfp(version) || version == 0x03 || version == 0xF5;
}

// Fixed widths that the layout demands; 0 when the width is the writer's choice.
int required_width(FieldType type, bool text_memo_pointers) {
  switch (type) {
    case FieldType::integer:
      return 4;
    case FieldType::memo:
    case FieldType::general:
    case FieldType::blob:
      return text_memo_pointers ? 10 : 4;
    case FieldType::currency:
    case FieldType::datetime:
    case FieldType::double_:
    case FieldType::date:
      return 8;
    case FieldType::logical:
      return 1;
    default:
      return 0;
  }
}

bool allowed_type(char type, std::uint8_t version) {
  switch (type) {
    case 'C':
    case 'N':
    case 'D':
    case 'L':
    case 'M':
      return true;
    case 'F':
    case 'G':
      return version != 0x03;
    case 'I':
    case 'Y':
    case 'T':
    case 'B':
    case 'V':
    case 'Q':
    case 'W':
      return is_vfp(version);
    default:
      return false;
  }
}

}  // namespace

std::size_t declared_header_length(std::string_view prologue) {
  if (prologue.size() < prologue_size) return 0;
  return read_u16(prologue.data() + 8);
}

DbfHeader parse_header(std::string_view bytes, std::uint64_t file_size, std::string_view name) {
  if (bytes.size() < prologue_size) throw Error(condition::not_a_table, "Not a table.");
  DbfHeader h;
  const char* p = bytes.data();
  h.version = static_cast<std::uint8_t>(p[0]);
  if (!known_version(h.version)) throw Error(condition::not_a_table, "Not a table.");
  h.record_count = read_u32(p + 4);
  h.header_length = read_u16(p + 8);
  const std::uint16_t record_length = read_u16(p + 10);
  h.table_flags = is_vfp(h.version) ? static_cast<std::uint8_t>(p[28]) : 0;
  h.code_page = static_cast<std::uint8_t>(p[29]);
  h.text_memo_pointers = !is_vfp(h.version);

  // The smallest header is 32 + 32 + 1 = 65 bytes: prologue, one descriptor, terminator. A record
  // needs its mark byte and at least one byte of data. The test against bytes.size() is what lets
  // the loop below index p up to header_length.
  if (h.header_length < prologue_size + descriptor_size + 1 || h.header_length > bytes.size() ||
      h.header_length > file_size || record_length < 2)
    throw_damaged(name);
  // Computed in 64 bits, as a 32-bit count times a 16-bit length could wrap in 32. A file longer
  // than the sum is accepted.
  if (std::uint64_t{h.header_length} + std::uint64_t{h.record_count} * record_length > file_size)
    throw_damaged(name);

  std::vector<Field> fields;
  std::optional<Field> null_flags;
  // Byte 0 of a record is the deletion mark, so columns begin at 1. Offsets are summed from the
  // widths; the one stored in the descriptor at +12 is not read.
  std::uint32_t offset = 1;
  int bits = 0;
  std::size_t at = prologue_size;
  for (;; at += descriptor_size) {
    if (at >= h.header_length) throw_damaged(name);
    if (p[at] == 0x0D) break;
    if (at + descriptor_size > h.header_length) throw_damaged(name);
    const char* d = p + at;
    std::size_t name_length = 0;
    while (name_length < 11 && d[name_length] != '\0') ++name_length;
    Field f;
    f.name = utf8_from_1252(std::string_view(d, name_length));
    const char type = d[11];
    f.width = static_cast<unsigned char>(d[16]);
    f.decimals = static_cast<unsigned char>(d[17]);
    const auto flags = static_cast<std::uint8_t>(d[18]);
    if (f.name.empty() || f.width == 0) throw_damaged(name);
    f.offset = offset;
    offset += static_cast<std::uint32_t>(f.width);
    // By now offset is one past this column, so it may equal record_length: widths 4 and 6 in an
    // 11-byte record end exactly at 11.
    if (offset > record_length) throw_damaged(name);
    // The flags column takes up record space like the others but stays out of fields, so it does
    // not count toward the limit of 255. A second one is refused.
    if (type == '0') {  // _NullFlags
      if (null_flags || !is_vfp(h.version)) throw_damaged(name);
      f.type = static_cast<FieldType>('0');
      f.decimals = 0;
      null_flags = std::move(f);
      continue;
    }
    if (!allowed_type(type, h.version)) throw_damaged(name);
    f.type = static_cast<FieldType>(type);
    int required = required_width(f.type, h.text_memo_pointers);
    if (f.type == FieldType::memo && !is_vfp(h.version) && f.width == 4) required = 4;
    if (required != 0 && f.width != required) throw_damaged(name);
    if (f.type == FieldType::numeric || f.type == FieldType::floating) {
      // Decimals stop at 18, the largest scale Decimal keeps, and must leave room for the point:
      // width 5 with 4 decimals passes, with 5 it does not.
      if (f.width > 20 || f.decimals > 18 || (f.decimals > 0 && f.decimals >= f.width))
        throw_damaged(name);
    } else if (f.type == FieldType::currency) {
      f.decimals = 4;
    } else if (f.type != FieldType::double_) {
      f.decimals = 0;
    } else if (f.decimals > 18) {
      throw_damaged(name);
    }
    if (is_vfp(h.version)) {
      f.nullable = (flags & field_flag::nullable) != 0;
      f.binary = (flags & field_flag::binary) != 0 || f.type == FieldType::varbinary ||
                 f.type == FieldType::blob || f.type == FieldType::general;
      if ((flags & field_flag::autoincrement) == field_flag::autoincrement &&
          f.type == FieldType::integer) {
        f.autoinc_next = static_cast<std::int32_t>(read_u32(d + 19));
        f.autoinc_step = static_cast<unsigned char>(d[23]);
      }
      // Bits are handed out in column order, the length bit before the null bit. A nullable
      // varchar followed by a nullable integer gets bits 0 and 1, then 2. Another order would
      // misread the flags of stored rows.
      if (f.type == FieldType::varchar || f.type == FieldType::varbinary) f.varlength_bit = bits++;
      if (f.nullable) f.null_bit = bits++;
    }
    fields.push_back(std::move(f));
    if (fields.size() > 255) throw_damaged(name);
  }
  if (fields.empty()) throw_damaged(name);
  // Each bit handed out must exist in the flags column: 9 bits need a width of 2.
  if (bits > 0 && (!null_flags || null_flags->width * 8 < bits)) throw_damaged(name);
  h.structure = Structure::from_layout(std::move(fields), std::move(null_flags), record_length);
  return h;
}

std::uint8_t version_for(const Structure& structure) {
  if (structure.has_varlength()) return 0x32;
  if (structure.has_autoincrement()) return 0x31;
  return 0x30;
}

void stamp_update_date(char* prologue) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_year counts from 1900 and the byte keeps two digits, so 2026 arrives as 126 and is stored
  // as 26.
  prologue[1] = static_cast<char>(local.tm_year % 100);
  prologue[2] = static_cast<char>(local.tm_mon + 1);
  prologue[3] = static_cast<char>(local.tm_mday);
}

std::string serialize_header(const Structure& structure, std::uint32_t record_count,
                             std::uint8_t table_flags) {
  const std::size_t descriptors = structure.size() + (structure.null_flags() ? 1 : 0);
  const std::size_t length = prologue_size + descriptors * descriptor_size + 1 + backlink_size;
  // Three columns and no flags column give 32 + 96 + 1 + 263 = 392 bytes. The zero fill matters:
  // name padding, unused descriptor bytes and the backlink area are not written afterwards.
  std::string out(length, '\0');
  char* p = out.data();
  p[0] = static_cast<char>(version_for(structure));
  stamp_update_date(p);
  write_u32(p + 4, record_count);
  write_u16(p + 8, static_cast<std::uint16_t>(length));
  write_u16(p + 10, static_cast<std::uint16_t>(structure.record_length()));
  // Only the index bit is taken from the caller; the memo bit follows from the columns, so the two
  // cannot disagree.
  std::uint8_t flags = table_flags & table_flag::structural_index;
  if (structure.has_memo()) flags |= table_flag::memo;
  p[28] = static_cast<char>(flags);
  p[29] = static_cast<char>(code_page_1252);

  auto put = [&](std::size_t index, const Field& f, std::uint8_t field_flags) {
    char* d = p + DbfHeader::descriptor_offset(index);
    const std::string name = cp1252_from_utf8(f.name);
    // Copying at most 10 of the 11 bytes leaves a terminating NUL from the zero fill.
    std::memcpy(d, name.data(), std::min<std::size_t>(name.size(), 10));
    d[11] = static_cast<char>(f.type);
    write_u32(d + 12, f.offset);
    d[16] = static_cast<char>(f.width);
    d[17] = static_cast<char>(f.decimals);
    d[18] = static_cast<char>(field_flags);
    if (f.autoincrement()) {
      write_u32(d + 19, static_cast<std::uint32_t>(f.autoinc_next));
      d[23] = static_cast<char>(f.autoinc_step);
    }
  };
  for (std::size_t i = 0; i < structure.size(); ++i) {
    const Field& f = structure[i];
    std::uint8_t ff = 0;
    if (f.nullable) ff |= field_flag::nullable;
    // Other types go without the bit here; parse_header sets binary by itself for varbinary, blob
    // and general columns.
    if (f.binary && (f.type == FieldType::character || f.type == FieldType::memo))
      ff |= field_flag::binary;
    if (f.autoincrement()) ff |= field_flag::autoincrement;
    put(i, f, ff);
  }
  if (const auto& nf = structure.null_flags())
    put(structure.size(), *nf, field_flag::system | field_flag::binary);
  p[prologue_size + descriptors * descriptor_size] = 0x0D;
  return out;
}

}  // namespace xbase::detail
