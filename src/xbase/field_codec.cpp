/*
 * Translates between the raw bytes of a record and typed values, using the offsets and flag bits
 * of a Structure. decode() and decode_row() share decode_field(), which tests for null first and
 * then reads by column type, while encode() is its counterpart for writing. Memo contents live
 * outside the record: the field holds a block number, and the bytes travel through a MemoSource or
 * MemoSink. blank_record() supplies a record with nothing in it, and convert() reshapes a value
 * for another column type before encode() fits it to the width. Bytes that make no sense for their
 * type are reported as damage to the named table.
 */
#include "xbase/field_codec.h"

#include <array>
#include <cmath>
#include <cstring>
#include <limits>

#include "host/codepage.h"
#include "xbase/dbf_header.h"
#include "xbase/error.h"
#include "xbase/stored_bytes.h"

namespace xbase::detail {

namespace {

// Eight bytes at a time: texts of fields are read for every row of a walk.
bool ascii(std::string_view bytes) {
  const char* p = bytes.data();
  std::size_t n = bytes.size();
  std::uint64_t seen = 0;
  for (; n >= 8; p += 8, n -= 8) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    seen |= word;
  }
  for (; n > 0; ++p, --n) seen |= static_cast<unsigned char>(*p);
  // The bytes were merely OR-ed together, so one test of the high bits at the end covers them all.
  // Leftover bytes went into the lowest byte of the same word: 10 bytes are one word and two
  // single steps.
  return (seen & 0x8080808080808080ull) == 0;
}

[[noreturn]] void mismatch() {
  throw Error(condition::data_type_mismatch, "Data type mismatch.");
}

[[noreturn]] void overflow() {
  throw Error(condition::numeric_overflow, "Numeric overflow. Data was lost.");
}

bool all_of(std::string_view bytes, char c) {
  return bytes.find_first_not_of(c) == std::string_view::npos;
}

// Index 10 is bit 2 of flag byte 1. The flags column must exist; the callers make sure by testing
// that the column's bit number is not negative.
bool bit(const Structure& s, int index, const char* record) {
  const Field& flags = *s.null_flags();
  const auto byte =
      static_cast<unsigned char>(record[flags.offset + static_cast<unsigned>(index / 8)]);
  return (byte >> (index % 8)) & 1;
}

void set_bit(const Structure& s, int index, char* record, bool on) {
  const Field& flags = *s.null_flags();
  auto& byte =
      reinterpret_cast<unsigned char&>(record[flags.offset + static_cast<unsigned>(index / 8)]);
  const auto mask = static_cast<unsigned char>(1u << (index % 8));
  byte = static_cast<unsigned char>(on ? byte | mask : byte & ~mask);
}

std::int64_t read_i64(const char* p) {
  return static_cast<std::int64_t>(stored::load_u64(p));
}

void write_i64(char* p, std::int64_t value) {
  auto v = static_cast<std::uint64_t>(value);
  // Writes the lowest byte first whatever the byte order of the machine. The value is made
  // unsigned beforehand so that negative numbers shift as plain bits.
  for (int i = 0; i < 8; ++i) p[i] = static_cast<char>(v >> (8 * i) & 0xFF);
}

double read_double(const char* p) {
  auto bits = static_cast<std::uint64_t>(read_i64(p));
  double d;
  // memcpy reinterprets the bits without breaking the aliasing rules, as a pointer cast would.
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

void write_double(char* p, double d) {
  std::uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  write_i64(p, static_cast<std::int64_t>(bits));
}

// The stored length of a V or Q value: the full width, or the last byte when it is shorter.
std::size_t varlength(const Structure& s, const Field& f, const char* record,
                      std::string_view table) {
  std::size_t width = static_cast<std::size_t>(f.width);
  if (f.varlength_bit < 0 || !bit(s, f.varlength_bit, record)) return width;
  // A set bit means the last byte holds the length: "abc" in a width of 10 has 3 in byte 9. A
  // value that fills the field has the bit clear, so a length equal to the width or above
  // contradicts it.
  auto length = static_cast<unsigned char>(record[f.offset + width - 1]);
  if (length >= width) throw_damaged(table);
  return length;
}

// An N or F field's bytes in their usual form (blanks, a sign, up to 18 digits with one point,
// blanks) straight to a decimal; nullopt for anything else, which the general parser decides.
std::optional<Decimal> plain_number(std::string_view bytes) {
  const char* p = bytes.data();
  const char* const end = p + bytes.size();
  while (p < end && *p == ' ') ++p;
  bool negative = false;
  if (p < end && (*p == '-' || *p == '+')) negative = *p++ == '-';
  std::uint64_t mantissa = 0;
  const char* const whole = p;
  // Characters below '0' wrap to large unsigned values, so one comparison excludes both sides of
  // the digit range.
  for (; p < end && static_cast<unsigned char>(*p - '0') < 10; ++p)
    mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
  std::ptrdiff_t digits = p - whole;
  std::ptrdiff_t scale = 0;
  if (p < end && *p == '.') {
    const char* const fraction = ++p;
    for (; p < end && static_cast<unsigned char>(*p - '0') < 10; ++p)
      mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
    scale = p - fraction;
    digits += scale;
  }
  while (p < end && *p == ' ') ++p;
  // A longer run of digits may have wrapped the mantissa, but the count sends it away before it is
  // used; 18 digits always fit into 64 bits. No digits at all, as in a blank field or a lone
  // point, is refused too. "12.50" gives mantissa 1250 and scale 2.
  if (p != end || digits == 0 || digits > 18) return std::nullopt;
  const auto m = static_cast<int128>(mantissa);
  return Decimal::from_parts(negative ? -m : m, static_cast<int>(scale));
}

// An N or F field in a layout other than the aligned one (see stored::aligned_mantissa), with
// the column's places; nullopt for bytes that are not a plain number.
[[gnu::noinline]] std::optional<Decimal> unaligned_number(const Field& f, std::string_view bytes) {
  auto d = plain_number(bytes);
  if (!d) return std::nullopt;
  return d->scale() == f.decimals ? *d : d->rounded(f.decimals);
}

// A D field's eight bytes: an empty date (blanks, zeros or NULs), a valid YYYYMMDD; false for
// anything else.
[[gnu::always_inline]] inline bool stored_date(const char* p, Date& date) {
  const std::uint64_t word = stored::load_u64(p);
  if (word == 0 || word == stored::repeat(' ') || word == stored::repeat('0')) {
    date = Date{};
    return true;
  }
  Date read;
  // The caller's date is assigned after both checks have passed, so a false result leaves it
  // untouched.
  if (!stored::date_digits(p, read.year, read.month, read.day) || !read.valid()) return false;
  date = read;
  return true;
}

// Rounds before testing the range, so the limits apply to the number that will be stored. A value
// too large for 64 bits counts as overflow as well.
std::int64_t whole_or_overflow(const Decimal& d, std::int64_t lo, std::int64_t hi) {
  auto whole = d.rounded(0).to_int64();
  if (!whole || *whole < lo || *whole > hi) overflow();
  return *whole;
}

}  // namespace

std::string utf8_from_1252(std::string_view bytes) {
  // ASCII bytes are the same in both encodings, so such text is copied without conversion.
  if (ascii(bytes)) return std::string(bytes);
  return host::cp1252::to_utf8(bytes);
}

std::string cp1252_from_utf8(std::string_view text) {
  if (ascii(text)) return std::string(text);
  return host::cp1252::from_utf8(text);
}

namespace {

// A field's bytes when nothing is in it: blanks, or zeros for the binary forms.
void blank_field(const Field& f, char* p) {
  const auto width = static_cast<std::size_t>(f.width);
  switch (f.type) {
    case FieldType::integer:
    case FieldType::currency:
    case FieldType::datetime:
    case FieldType::double_:
      // Blanks would be read back as a number here: four of them make the integer 538976288.
      std::memset(p, 0, width);
      return;
    case FieldType::memo:
    case FieldType::general:
    case FieldType::blob:
      // A width of 4 means a binary block number, where 0 is no memo. Other widths hold the number
      // as digits, where blanks mean the same.
      std::memset(p, f.width == 4 ? 0 : ' ', width);
      return;
    default:
      std::memset(p, ' ', width);
  }
}

}  // namespace

std::string blank_record(const Structure& structure) {
  // Byte 0, the deleted flag, stays blank. The flag bytes must be zeroed afterwards, since a blank
  // is 0x20 and would mark one of the bits.
  std::string record(structure.record_length(), ' ');
  for (const Field& f : structure.fields()) blank_field(f, record.data() + f.offset);
  if (const auto& nf = structure.null_flags())
    std::memset(record.data() + nf->offset, 0, static_cast<std::size_t>(nf->width));
  return record;
}

bool is_null(const Structure& structure, const Field& field, const char* record) {
  // The sign test comes first because bit() needs a flags column, which a table may not have.
  return field.null_bit >= 0 && bit(structure, field.null_bit, record);
}

std::uint32_t memo_block(const Field& field, const char* record) {
  const char* p = record + field.offset;
  if (field.width == 4) return read_u32(p);
  std::uint32_t block = 0;
  // The digit form skips blanks and NULs, so "        42" gives 42 and an empty field gives 0,
  // which means no memo. Any other character yields 0xFFFFFFFF, which encode() treats as having no
  // previous block.
  for (int i = 0; i < field.width; ++i) {
    char c = p[i];
    if (c == ' ' || c == '\0') continue;
    if (c < '0' || c > '9' || block > 0xFFFFFFFFu / 10) return 0xFFFFFFFFu;
    block = block * 10 + static_cast<std::uint32_t>(c - '0');
  }
  return block;
}

// Written into the caller's decimal: one built aside and copied out is read back in one wide
// load before its narrower stores land, which stalls every number read of a walk.
bool decode_number(const Structure& s, const Field& f, const char* record, Decimal& out) {
  // False covers a null, a type not handled here, such as double, and bytes that are not a plain
  // number. In each case `out` keeps its former content.
  if (is_null(s, f, record)) return false;
  const char* p = record + f.offset;
  switch (f.type) {
    case FieldType::numeric:
    case FieldType::floating: {
      std::int64_t mantissa = 0;
      if (stored::aligned_mantissa(p, static_cast<std::size_t>(f.width),
                                   static_cast<std::size_t>(f.decimals), mantissa)) {
        out.assign_parts(mantissa, f.decimals);
        return true;
      }
      // A blank field gives false here, whereas decode() turns it into zero.
      const auto d = unaligned_number(f, std::string_view(p, static_cast<std::size_t>(f.width)));
      if (d) out = *d;
      return d.has_value();
    }
    case FieldType::integer:
      out.assign_parts(static_cast<std::int32_t>(read_u32(p)), 0);
      return true;
    case FieldType::currency:
      // Currency is a whole number of ten-thousandths: 123456 stands for 12.3456.
      out.assign_parts(read_i64(p), 4);
      return true;
    default:
      return false;
  }
}

std::optional<bool> decode_logical(const Structure& s, const Field& f, const char* record) {
  // Another column type, a null and an unrecognised byte all give nullopt. decode() keeps them
  // apart and reports such a byte as damage.
  if (f.type != FieldType::logical || is_null(s, f, record)) return std::nullopt;
  return logical_of(record[f.offset]);
}

Value decode(const Structure& s, const Field& f, const char* record, const MemoSource* memos,
             std::string_view table) {
  Value out;
  decode(s, f, record, memos, table, out);
  return out;
}

namespace {

// A text field's bytes into `out`: copied as they are when they need no conversion.
[[gnu::always_inline]] inline void set_text(std::string_view bytes, Value& out) {
  // The bytes go straight into the value's own buffer. When copy_ascii() returns false, the whole
  // value is replaced by the converted text, so a partial copy does no harm.
  if (!stored::copy_ascii(out.text_buffer(bytes.size()), bytes.data(), bytes.size()))
    out = Value(host::cp1252::to_utf8(bytes));
}

// A column marked binary (NOCPTRANS) holds its bytes as they were given, without the code
// page, as it is written and as expressions read it.
[[gnu::always_inline]] inline void set_field_text(const Field& f, std::string_view bytes,
                                                  Value& out) {
  if (f.binary) [[unlikely]] {
    out.assign_text(bytes);
    return;
  }
  set_text(bytes, out);
}

// An N or F field in a layout other than the aligned one: blanks, other spacing, a point
// without digits, more decimals than the column has, or damage.
[[gnu::noinline]] void set_unaligned_number(const Field& f, std::string_view bytes,
                                            std::string_view table, Value& out) {
  auto d = plain_number(bytes);
  if (!d) {
    // A number field left blank or filled with NULs reads as zero with the column's decimals, not
    // as damage.
    if (all_of(bytes, ' ') || all_of(bytes, '\0')) {
      out.set(Decimal::from_parts(0, f.decimals));
      return;
    }
    // Forms that plain_number() declines, such as more than 18 digits, get a second chance in the
    // general parser before the table is called damaged.
    d = Decimal::parse(bytes);
    if (!d) throw_damaged(table);
  }
  out.set(d->scale() == f.decimals ? *d : d->rounded(f.decimals));
}

[[gnu::noinline]] void set_memo(const Field& f, const char* record, const MemoSource* memos,
                                Value& out) {
  std::uint32_t block = memo_block(f, record);
  // Tested before the memo source, so an empty memo can be read even when no memo file is at hand.
  if (block == 0) {
    out = f.type == FieldType::memo && !f.binary ? Value("") : Value::binary({});
    return;
  }
  if (memos == nullptr) throw Error(condition::memo_missing, "Memo file is missing or is invalid.");
  std::string data = memos->read(block);
  if (f.type == FieldType::memo && !f.binary)
    out = Value(utf8_from_1252(data));
  else
    out = Value::binary(std::move(data));
}

[[gnu::always_inline]] inline void set_datetime(const char* p, std::string_view table, Value& out) {
  const auto julian = static_cast<std::int32_t>(stored::load_u32(p));
  const auto ms = static_cast<std::int32_t>(stored::load_u32(p + 4));
  // Zeros and blanks are the empty date-time, and so is any time on day 0.
  if (julian == 0 || (julian == 0x20202020 && ms == 0x20202020)) {
    out.set(DateTime{});
    return;
  }
  // The time must lie within one day, from 0 to 86,399,999 milliseconds. The checks precede any
  // write to `out`, so damage leaves the old value in place.
  if (julian < 1721426 || julian > 5373484 || ms < 0 || ms >= 86'400'000) throw_damaged(table);
  DateTime& held = out.slot<DateTime>();
  held.date = Date::from_julian(julian);
  held.millisecond = ms;
}

// One field into `out`; inlined into the loops that decode one field and a whole row, with
// the usual forms inline and the rest in functions of their own.
[[gnu::always_inline]] inline void decode_field(const Structure& s, const Field& f,
                                                const char* record, const MemoSource* memos,
                                                std::string_view table, Value& out) {
  // Must come first: encode() blanks the bytes of a null, and they should not be read as a value
  // of the column's type.
  if (is_null(s, f, record)) {
    out = Value::null();
    return;
  }
  const char* p = record + f.offset;
  const auto width = static_cast<std::size_t>(f.width);
  const std::string_view bytes(p, width);
  switch (f.type) {
    case FieldType::character:
      set_field_text(f, bytes, out);
      return;
    case FieldType::varchar:
      set_field_text(f, bytes.substr(0, varlength(s, f, record, table)), out);
      return;
    case FieldType::varbinary:
      out = Value::binary(std::string(bytes.substr(0, varlength(s, f, record, table))));
      return;
    case FieldType::numeric:
    case FieldType::floating: {
      std::int64_t mantissa = 0;
      // The mantissa carries the column's decimals: 12.50 in a column with two is 1250. Fields not
      // laid out this way take the slower path.
      if (stored::aligned_mantissa(p, width, static_cast<std::size_t>(f.decimals), mantissa))
        out.set_number(mantissa, f.decimals);
      else
        set_unaligned_number(f, bytes, table, out);
      return;
    }
    case FieldType::integer:
      out.set(static_cast<std::int32_t>(stored::load_u32(p)));
      return;
    case FieldType::currency:
      out.set_number(read_i64(p), 4);
      return;
    case FieldType::double_:
      out.set(read_double(p));
      return;
    case FieldType::date: {
      Date date;
      // stored_date() reads eight bytes regardless of the column, so the width is checked before
      // the call.
      if (width != 8 || !stored_date(p, date)) throw_damaged(table);
      out.set(date);
      return;
    }
    case FieldType::datetime:
      if (width != 8) throw_damaged(table);
      set_datetime(p, table, out);
      return;
    case FieldType::logical: {
      const auto flag = logical_of(p[0]);
      if (!flag) throw_damaged(table);
      out.set(*flag);
      return;
    }
    case FieldType::memo:
    case FieldType::general:
    case FieldType::blob:
      set_memo(f, record, memos, out);
      return;
  }
  // Reached when the type is none of the enumerators, since every case above returns.
  throw_damaged(table);
}

}  // namespace

void decode(const Structure& s, const Field& f, const char* record, const MemoSource* memos,
            std::string_view table, Value& out) {
  decode_field(s, f, record, memos, table, out);
}

void decode_row(const Structure& s, const char* record, const MemoSource* memos,
                std::string_view table, Value* out) {
  // `out` must have room for one value per column, in column order. If a column is damaged, the
  // values before it have already been replaced.
  for (const Field& f : s.fields()) decode_field(s, f, record, memos, table, *out++);
}

namespace {

void put_text(const Field& f, std::string_view bytes, char* p) {
  const auto width = static_cast<std::size_t>(f.width);
  // Longer text is cut to the column's width without an error, and shorter text is padded with
  // blanks.
  const std::size_t n = std::min(bytes.size(), width);
  std::memcpy(p, bytes.data(), n);
  std::memset(p + n, ' ', width - n);
}

// Text headed for a column that is not binary is converted to code page 1252; binary values pass
// as they are. Numbers, dates and logicals are refused, as turning them into text is the work of
// convert().
std::string value_bytes(const Value& value, bool binary_field) {
  if (value.kind() == ValueKind::text)
    return binary_field ? value.text() : cp1252_from_utf8(value.text());
  if (value.kind() == ValueKind::binary) return value.bytes();
  mismatch();
}

void put_number(const Field& f, const Decimal& d, char* p) {
  // Fewer decimals are stored when the whole part needs the room, as the platform does.
  for (int places = f.decimals; places >= 0; --places) {
    // The point and one whole digit need two places besides the decimals, so forms without that
    // room are skipped. In a width of 5 with 2 decimals, 12345 fails with two places and with one,
    // then fits as "12345".
    if (places > 0 && places + 2 > f.width) continue;
    if (d.write_fixed(p, f.width, places)) return;
  }
  // Reached when even the form without decimals is too wide.
  overflow();
}

// Texts that need no conversion go straight into the record.
void put_text_value(const Field& f, const Value& value, char* p) {
  if (value.kind() == ValueKind::text && (f.binary || ascii(value.text()))) {
    put_text(f, value.text(), p);
    return;
  }
  put_text(f, value_bytes(value, f.binary), p);
}

void put_digits(char* p, int value, int count) {
  // Fills from the right and so keeps leading zeros: month 7 with a count of 2 becomes "07".
  for (int i = count - 1; i >= 0; --i, value /= 10) p[i] = static_cast<char>('0' + value % 10);
}

}  // namespace

void encode(const Structure& s, const Field& f, const Value& value, char* record, MemoSink* memos) {
  char* p = record + f.offset;
  const auto width = static_cast<std::size_t>(f.width);
  if (value.is_null()) {
    if (!f.nullable)
      throw Error(condition::not_null, "Field " + f.name + " does not accept null values.");
    // The old bytes are wiped and the length bit is cleared, so nothing of the former value
    // remains under the null.
    blank_field(f, p);
    if (f.varlength_bit >= 0) set_bit(s, f.varlength_bit, record, false);
    set_bit(s, f.null_bit, record, true);
    return;
  }
  // Storing a value ends an earlier null; with the bit still set, decode() would go on returning
  // null and hide the new bytes.
  if (f.null_bit >= 0) set_bit(s, f.null_bit, record, false);
  switch (f.type) {
    case FieldType::character:
      put_text_value(f, value, p);
      return;
    case FieldType::varchar:
    case FieldType::varbinary: {
      std::string bytes = value_bytes(value, f.binary);
      if (bytes.size() > width) bytes.resize(width);
      put_text(f, bytes, p);
      // The length byte is written after put_text(), which pads over that place. "abc" in a width
      // of 10 stores three letters, six blanks and a 3, with the bit set. Ten bytes need the last
      // place for data, so the bit is cleared and the width itself is the length.
      const bool shorter = bytes.size() < width;
      set_bit(s, f.varlength_bit, record, shorter);
      if (shorter) p[width - 1] = static_cast<char>(bytes.size());
      return;
    }
    case FieldType::numeric:
    case FieldType::floating:
      put_number(f, value.as_decimal(), p);
      return;
    case FieldType::integer:
      if (value.kind() == ValueKind::integer) {
        write_u32(p, static_cast<std::uint32_t>(value.integer()));
        return;
      }
      write_u32(p, static_cast<std::uint32_t>(static_cast<std::int32_t>(whole_or_overflow(
                       value.as_decimal(), std::numeric_limits<std::int32_t>::min(),
                       std::numeric_limits<std::int32_t>::max()))));
      return;
    case FieldType::currency: {
      Decimal d = value.as_decimal().rounded(4);
      // The mantissa can be wider than 64 bits, so it is compared before the cast, which would
      // drop the upper part. The largest amount is 922337203685477.5807.
      if (d.mantissa() > std::numeric_limits<std::int64_t>::max() ||
          d.mantissa() < std::numeric_limits<std::int64_t>::min())
        overflow();
      write_i64(p, static_cast<std::int64_t>(d.mantissa()));
      return;
    }
    case FieldType::double_: {
      double d =
          value.kind() == ValueKind::floating ? value.floating() : value.as_decimal().to_double();
      write_double(p, d);
      return;
    }
    case FieldType::date: {
      Date d;
      if (value.kind() == ValueKind::date)
        d = value.date();
      else if (value.kind() == ValueKind::datetime)
        d = value.datetime().date;
      else
        mismatch();
      // An empty date is allowed and stored as blanks. One that is neither empty nor valid is
      // refused before its digits are written.
      if (!d.empty() && !d.valid()) mismatch();
      if (d.empty()) {
        std::memset(p, ' ', 8);
      } else {
        put_digits(p, d.year, 4);
        put_digits(p + 4, d.month, 2);
        put_digits(p + 6, d.day, 2);
      }
      return;
    }
    case FieldType::datetime: {
      DateTime t;
      if (value.kind() == ValueKind::datetime)
        t = value.datetime();
      else if (value.kind() == ValueKind::date)
        t = DateTime{value.date(), 0};
      else
        mismatch();
      write_u32(p, static_cast<std::uint32_t>(t.date.julian()));
      // The time follows the day number, in the order set_datetime() reads them. An empty
      // date-time gets a time of 0.
      write_u32(p + 4, t.empty() ? 0u : static_cast<std::uint32_t>(t.millisecond));
      return;
    }
    case FieldType::logical:
      if (value.kind() != ValueKind::logical) mismatch();
      p[0] = value.logical() ? 'T' : 'F';
      return;
    case FieldType::memo:
    case FieldType::general:
    case FieldType::blob: {
      // Unlike reading, writing needs the memo file even for an empty value.
      if (memos == nullptr)
        throw Error(condition::memo_missing, "Memo file is missing or is invalid.");
      const bool text = f.type == FieldType::memo && !f.binary && value.kind() == ValueKind::text;
      // Text for a memo that is not binary is converted to code page 1252; for the other cases the
      // flag passes the bytes through unchanged.
      std::string bytes = value_bytes(value, !text);
      std::uint32_t old = memo_block(f, record);
      if (old == 0xFFFFFFFFu) old = 0;
      // The sink is told the previous block, 0 if there was none, and the number it returns is
      // what the record must hold from now on.
      std::uint32_t block = memos->write_memo(old, bytes, text ? MemoKind::text : MemoKind::binary);
      if (f.width == 4) {
        write_u32(p, block);
      } else {
        std::string digits = block == 0 ? std::string() : std::to_string(block);
        // Digits are right-aligned over blanks: block 42 in a width of 10 is eight blanks and
        // "42". Block 0 leaves the field blank, which memo_block() reads as 0 again.
        std::memset(p, ' ', width);
        if (digits.size() <= width)
          std::memcpy(p + width - digits.size(), digits.data(), digits.size());
      }
      return;
    }
  }
  mismatch();
}

std::optional<Value> convert(const Value& value, const Field& to) {
  // nullopt is returned solely for a null that the target column does not accept. Values with no
  // sensible counterpart become empty, zero or false instead of failing.
  if (value.is_null()) return to.nullable ? std::optional<Value>(value) : std::nullopt;
  const ValueKind k = value.kind();
  const bool numeric_source =
      k == ValueKind::number || k == ValueKind::integer || k == ValueKind::floating;
  switch (to.type) {
    case FieldType::character:
    case FieldType::varchar:
    case FieldType::memo:
      switch (k) {
        case ValueKind::text:
        case ValueKind::binary:
          return value;
        case ValueKind::number:
        case ValueKind::integer:
        case ValueKind::floating: {
          std::string text = value.as_decimal().to_string();
          return Value(text);
        }
        case ValueKind::date:
          return Value(value.date().dtos());
        case ValueKind::datetime:
          // The time of day is dropped, so a date-time gives the same text as its date.
          return Value(value.datetime().date.dtos());
        case ValueKind::logical:
          return Value(value.logical() ? "T" : "F");
        default:
          return Value("");
      }
    case FieldType::numeric:
    case FieldType::floating:
    case FieldType::integer:
    case FieldType::currency:
    case FieldType::double_:
      // Rounding to the column's decimals and the range check are left to encode().
      if (numeric_source) return value;
      if (k == ValueKind::text) {
        std::string_view t = value.text();
        auto d = Decimal::parse(t);
        // Text that does not parse as a number becomes 0.
        return Value(d ? *d : Decimal(0));
      }
      if (k == ValueKind::logical) return Value(Decimal(value.logical() ? 1 : 0));
      return Value(Decimal(0));
    case FieldType::date:
    case FieldType::datetime:
      // Either kind suits both column types, since encode() takes the date out of a date-time and
      // turns a date into a date-time at time 0.
      if (k == ValueKind::date || k == ValueKind::datetime) return value;
      if (k == ValueKind::text) {
        std::string t = value.text();
        while (!t.empty() && t.back() == ' ') t.pop_back();
        auto d = Date::from_dtos(t);
        // Text that is not a date gives the empty date. A plain date is returned for date-time
        // columns too.
        return Value(d ? *d : Date{});
      }
      return Value(Date{});
    case FieldType::logical:
      if (k == ValueKind::logical) return value;
      if (k == ValueKind::text) {
        std::string_view t = value.text();
        auto first = t.find_first_not_of(' ');
        // The first character that is not blank decides: "  yes" is true, while "1" and blank text
        // are false.
        return Value(first != std::string_view::npos &&
                     (t[first] == 'T' || t[first] == 't' || t[first] == 'Y' || t[first] == 'y'));
      }
      if (numeric_source) return Value(!value.as_decimal().is_zero());
      return Value(false);
    case FieldType::varbinary:
    case FieldType::general:
    case FieldType::blob:
      if (k == ValueKind::binary) return value;
      if (k == ValueKind::text) return Value::binary(value.text());
      // Numbers, dates and logicals have no binary form here and become empty.
      return Value::binary({});
  }
  return value;
}

}  // namespace xbase::detail
