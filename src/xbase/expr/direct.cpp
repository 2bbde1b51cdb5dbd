/*
 * Turns a checked expression tree into flat plans that work on a record's bytes at fixed offsets.
 * The of() functions match the tree against known shapes once and give nullopt when a node does
 * not fit. The resulting plan is then run per record, and its reading methods return false when
 * the bytes are not in a form parsed here. That false is separate from the computed result, and
 * whatever was already written to the output must then be ignored. Texts, values and tests share
 * the same field readers, so nulls, blanks and digits are treated alike in all three.
 */
#include "xbase/expr/direct.h"

#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <string_view>

#include "xbase/expr/ast.h"
#include "xbase/expr/functions.h"
#include "xbase/field_codec.h"

namespace xbase::expr {

namespace direct {

namespace {

// The widest digits field read here: its units always fit 64 bits.
constexpr int max_digits_width = 18;

// Null bits are numbered across the bytes of the null flags field. With that field at offset 40,
// null_bit 10 gives byte 40 + 10 / 8 = 41 and mask 1 << 2 = 4. Without a null bit, null_byte stays
// -1 and is_null() is false for every record.
Place place_of(const Structure& structure, const Field& field) {
  Place p;
  p.offset = field.offset;
  p.width = static_cast<std::uint32_t>(field.width);
  if (field.null_bit >= 0 && structure.null_flags()) {
    p.null_byte = static_cast<int>(structure.null_flags()->offset) + field.null_bit / 8;
    p.null_mask = static_cast<unsigned char>(1u << (field.null_bit % 8));
  }
  return p;
}

// The pointer refers into the structure, so it is used only while matching; the plans keep copied
// offsets and widths instead.
const Field* field_of(const Node& node, const Structure& structure) {
  if (node.kind != Node::Kind::field || node.field >= structure.size()) return nullptr;
  return &structure[node.field];
}

// Integers keep zero decimals, so one unit is one. Digit fields must have room for a whole digit
// besides their decimals, and at most 18 characters, because 18 nines still fit a signed 64-bit
// integer.
std::optional<NumberField> number_field(const Node& node, const Structure& structure) {
  const Field* f = field_of(node, structure);
  if (!f) return std::nullopt;
  NumberField n;
  n.place = place_of(structure, *f);
  if (f->type == FieldType::integer) {
    n.integer = true;
    return n;
  }
  if ((f->type != FieldType::numeric && f->type != FieldType::floating) ||
      f->width > max_digits_width || f->decimals < 0 || f->decimals >= f->width)
    return std::nullopt;
  n.decimals = f->decimals;
  return n;
}

std::optional<Place> typed_field(const Node& node, const Structure& structure, FieldType type) {
  const Field* f = field_of(node, structure);
  if (!f || f->type != type) return std::nullopt;
  return place_of(structure, *f);
}

// A width of zero counts as a match.
bool all_of(const char* bytes, std::uint32_t width, char c) {
  for (std::uint32_t i = 0; i < width; ++i)
    if (bytes[i] != c) return false;
  return true;
}

// A D field as the evaluator reads it: an empty date for blanks, zeros or NULs, otherwise
// only a real day.
bool read_date(const Place& place, const char* record, Date& out) {
  const char* p = record + place.offset;
  if (place.is_null(record) || all_of(p, 8, ' ') || all_of(p, 8, '0') || all_of(p, 8, '\0')) {
    out = Date{};
    return true;
  }
  const auto date = Date::from_dtos(std::string_view(p, 8));
  // Eight bytes that form no day leave `out` untouched and pass the record back to the caller.
  if (!date) return false;
  out = *date;
  return true;
}

// A literal number, or a literal number negated.
std::optional<Decimal> number_literal(const Node& node) {
  if (node.kind == Node::Kind::literal && node.type == Type::number) return node.value.number;
  if (node.kind == Node::Kind::unary && node.op == Op::negate && node.args.size() == 1) {
    // The recursion also takes repeated signs: the negation of a negated 5 gives 5.
    if (auto inner = number_literal(node.args[0])) return -*inner;
  }
  return std::nullopt;
}

// A constant usable as a width or a number of decimals, or -1. A fraction, a negated literal (a
// unary node) and anything above 0xFFFF give -1, which DirectText::of() rejects for both uses.
int literal_count(const Node& node) {
  if (node.kind != Node::Kind::literal || node.type != Type::number) return -1;
  const auto whole = node.value.number.to_int64();
  if (!whole || *whole < 0 || *whole > 0xFFFF) return -1;
  return static_cast<int>(*whole);
}

void map_bytes(char* bytes, std::size_t count, const ByteMap* map) {
  if (!map) return;
  // The cast to unsigned char matters where char is signed: a byte such as 0xE9 would otherwise
  // become a negative index.
  for (std::size_t i = 0; i < count; ++i)
    bytes[i] = static_cast<char>((*map)[static_cast<unsigned char>(bytes[i])]);
}

constexpr std::uint64_t blank_word = 0x2020202020202020ull;

// The copy allows any alignment, as fields start at arbitrary offsets in a record.
std::uint64_t word_at(const char* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, 8);
  return word;
}

// Blanks at the start (or end) of the eight bytes of a word read from memory.
std::size_t leading_blanks(std::uint64_t word) {
  // The XOR turns blank bytes into zero bytes, so the zero bits before the first difference,
  // divided by 8, count the blanks. Three blanks followed by "12345" give 24 zero bits on a
  // little-endian machine, hence 3. A wholly blank word gives 64 / 8 = 8. The byte order decides
  // at which end of the word the first byte in memory lies.
  const std::uint64_t differ = word ^ blank_word;
  return static_cast<std::size_t>((std::endian::native == std::endian::little
                                       ? std::countr_zero(differ)
                                       : std::countl_zero(differ)) /
                                  8);
}
std::size_t trailing_blanks(std::uint64_t word) {
  const std::uint64_t differ = word ^ blank_word;
  return static_cast<std::size_t>((std::endian::native == std::endian::little
                                       ? std::countl_zero(differ)
                                       : std::countr_zero(differ)) /
                                  8);
}

// Bytes of a text without its trailing blanks.
std::size_t without_trailing_blanks(const char* bytes, std::size_t width) {
  // Whole words are taken from the end. For "AB" and eight blanks the first word is all blank,
  // width drops to 2, and the byte loop below stops at once on the B.
  for (; width >= 8; width -= 8) {
    const std::uint64_t word = word_at(bytes + width - 8);
    if (word != blank_word) return width - trailing_blanks(word);
  }
  while (width > 0 && bytes[width - 1] == ' ') --width;
  return width;
}

// A text field's bytes copied through a map that leaves blanks as they are.
void copy_mapped(const char* from, char* to, std::size_t width, const ByteMap* map) {
  if (!map) {
    std::memcpy(to, from, width);
    return;
  }
  const std::size_t used = without_trailing_blanks(from, width);
  const auto* in = reinterpret_cast<const unsigned char*>(from);
  auto* out = reinterpret_cast<unsigned char*>(to);
  for (std::size_t i = 0; i < used; ++i) out[i] = (*map)[in[i]];
  // The tail is filled without the map, which is right only because the caller has checked that
  // the map sends a blank to a blank.
  std::memset(to + used, ' ', width - used);
}

// STR() of a value held in units of `places` decimals, with those places: the text that
// Decimal::write_fixed() gives, without its general arithmetic. False when it does not fit
// (STR() then has fewer decimals, or asterisks).
bool write_units(std::int64_t units, int places, int width, char* out) {
  // The two digits of every number from 00 to 99, side by side: 47 has its 4 at index 94 and its 7
  // at 95. This saves a division for every second digit.
  static constexpr auto pairs = [] {
    std::array<char, 200> digits{};
    for (int i = 0; i < 100; ++i) {
      digits[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
      digits[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
    }
    return digits;
  }();
  // The text is written in place from its end, a byte at a time: bytes gathered elsewhere and
  // copied in wider moves would wait for their stores to land first.
  char* const end = out + width;
  int n = 0;
  // Counts a character even when there is no room for it, so that n ends as the length the text
  // needs while nothing is stored before `out`.
  const auto put = [&](char c) {
    if (n < width) end[-1 - n] = c;
    ++n;
  };
  const bool negative = units < 0;
  // The magnitude is taken in unsigned arithmetic, since the lowest 64-bit value has no positive
  // counterpart in the signed type.
  std::uint64_t u =
      negative ? 0 - static_cast<std::uint64_t>(units) : static_cast<std::uint64_t>(units);
  // For units -1234, two places and width 8 this puts 4 and 3, then the point; the whole part 12
  // and the minus follow, and two blanks fill the front: "  -12.34".
  for (int i = 0; i < places; ++i, u /= 10) put(static_cast<char>('0' + u % 10));
  if (places > 0) put('.');
  // The whole part two digits at a time.
  while (u >= 100) {
    const std::size_t pair = 2 * static_cast<std::size_t>(u % 100);
    u /= 100;
    put(pairs[pair + 1]);
    put(pairs[pair]);
  }
  if (u >= 10) {
    put(static_cast<char>('0' + u % 10));
    u /= 10;
  }
  // One whole digit is put even for zero, so 5 units with two places become "0.05".
  put(static_cast<char>('0' + u));
  if (negative) put('-');
  // The bytes in `out` are then only the tail of the text; DirectText::write() has write_str()
  // produce the text instead.
  if (n > width) return false;
  std::memset(out, ' ', static_cast<std::size_t>(width - n));
  return true;
}

}  // namespace

// Digits as N and F fields hold them, right-aligned: blanks, an optional minus, digits and a
// point with up to the field's decimals (fewer where the whole part needed the room, as the
// writers store them). Blanks, zeros and NULs read as zero, as does a null.
bool NumberField::read(const char* record, std::int64_t& units) const {
  if (place.is_null(record)) {
    units = 0;
    return true;
  }
  const char* p = record + place.offset;
  if (integer) {
    std::uint32_t v = 0;
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(&v, p, 4);
    } else {
      // The stored bytes run from lowest to highest, so they are gathered from the last one down.
      // Both branches give the same 32 bits, and the signed cast below restores negatives: FE FF
      // FF FF reads as -2.
      for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(p[i]);
    }
    units = static_cast<std::int32_t>(v);
    return true;
  }
  const std::uint32_t width = place.width;
  std::uint32_t i = 0;
  // The leading blanks eight at a time.
  for (; width - i >= 8; i += 8) {
    const std::uint64_t word = word_at(p + i);
    if (word != blank_word) {
      // The first word that is not all blank gives the exact position of its first other byte, so
      // the byte loop below has work only in a remainder shorter than eight.
      i += static_cast<std::uint32_t>(leading_blanks(word));
      break;
    }
  }
  while (i < width && p[i] == ' ') ++i;
  // NULs count as zero only when they fill the whole field; a NUL after blanks or digits makes the
  // read fail.
  if (i == width || (i == 0 && all_of(p, width, '\0'))) {
    units = 0;
    return true;
  }
  const bool negative = p[i] == '-';
  if (negative) ++i;
  std::int64_t value = 0;
  // Both calls add to the same `value`, so the whole part and the decimals join into one integer:
  // "12.5" becomes 125. The result is the number of digits taken, and the width limit keeps the
  // sum within 64 bits.
  const auto digits = [&] {
    const std::uint32_t from = i;
    for (; i < width && p[i] >= '0' && p[i] <= '9'; ++i) value = value * 10 + (p[i] - '0');
    return static_cast<int>(i - from);
  };
  // A digit must come before any point, so ".5" is left to the evaluator.
  if (digits() == 0) return false;
  int fraction = 0;
  if (i < width && p[i] == '.') {
    ++i;
    fraction = digits();
    // A point must be followed by at least one digit and by no more than the field declares, which
    // also keeps the index into `powers` from going negative.
    if (fraction == 0 || fraction > decimals) return false;
  }
  // Everything up to the field's end must have been consumed; "12" followed by a blank is not read
  // here.
  if (i != width) return false;
  static constexpr auto powers = [] {
    std::array<std::int64_t, max_digits_width + 1> out{};
    std::int64_t power = 1;
    for (auto& v : out) {
      v = power;
      // The guard ends the multiplication at 10 to the 18th, the last entry, because one more step
      // would overflow.
      if (power <= std::numeric_limits<std::int64_t>::max() / 10) power *= 10;
    }
    return out;
  }();
  // Brings a value stored with fewer decimals to the field's own units. In a field with two
  // decimals, "12.5" is 125 with one decimal, times 10 gives 1250. A product beyond 64 bits fails
  // the read.
  if (__builtin_mul_overflow(value, powers[static_cast<std::size_t>(decimals - fraction)], &value))
    return false;
  units = negative ? -value : value;
  return true;
}

}  // namespace direct

using direct::NumberField;
using direct::Place;

// --- texts -----------------------------------------------------------------------------------

std::optional<DirectText> DirectText::of(const Node& root, const Structure& structure) {
  if (root.type != Type::text) return std::nullopt;
  DirectText text;
  // The parts in order, or false when one of them is of another shape.
  const auto add = [&](const auto& self, const Node& node) -> bool {
    if (node.kind == Node::Kind::binary && node.op == Op::add && node.args.size() == 2)
      return self(self, node.args[0]) && self(self, node.args[1]);
    Part part;
    if (const auto place = direct::typed_field(node, structure, FieldType::character)) {
      part.kind = Part::Kind::text;
      part.place = *place;
      part.width = static_cast<int>(place->width);
    } else if (node.kind == Node::Kind::call && node.args.size() == 1 &&
               node.function->name == "UPPER") {
      const auto place = direct::typed_field(node.args[0], structure, FieldType::character);
      if (!place) return false;
      part.kind = Part::Kind::upper;
      part.place = *place;
      part.width = static_cast<int>(place->width);
    } else if (node.kind == Node::Kind::call && node.function->name == "STR") {
      const auto number = direct::number_field(node.args[0], structure);
      // STR() with one argument has width 10 and no decimals. A width or places argument that is
      // not a constant gives -1 and is refused below.
      const int width = node.args.size() > 1 ? direct::literal_count(node.args[1]) : 10;
      const int places = node.args.size() > 2 ? direct::literal_count(node.args[2]) : 0;
      if (!number || width <= 0 || places < 0) return false;
      part.kind = Part::Kind::str;
      part.number = *number;
      part.width = width;
      part.places = places;
    } else if (node.kind == Node::Kind::call && node.args.size() == 1 &&
               node.function->name == "DTOS") {
      const auto place = direct::typed_field(node.args[0], structure, FieldType::date);
      if (!place) return false;
      part.kind = Part::Kind::dtos;
      part.place = *place;
      part.width = 8;
    } else {
      return false;
    }
    // Key lengths come from the widths in the tree, so a part that would write another number of
    // bytes rejects the whole expression.
    if (part.width != node.width) return false;
    text.width_ += static_cast<std::size_t>(part.width);
    text.parts_.push_back(part);
    return true;
  };
  if (!add(add, root) || text.width_ != static_cast<std::size_t>(root.width)) return std::nullopt;
  return text;
}

bool DirectText::write(const char* record, char* out, const ByteMap* plain,
                       const ByteMap& upper) const {
  // Maps that leave blanks as they are (a collation's weights do) need not run over the
  // trailing blanks of a text.
  const bool blanks_kept = upper[' '] == ' ' && (!plain || (*plain)[' '] == ' ');
  for (const Part& part : parts_) {
    const auto width = static_cast<std::size_t>(part.width);
    switch (part.kind) {
      case Part::Kind::text:
      case Part::Kind::upper: {
        const ByteMap* map = part.kind == Part::Kind::upper ? &upper : plain;
        // A null reads as blanks.
        if (part.place.is_null(record)) {
          std::memset(out, ' ', width);
          direct::map_bytes(out, width, map);
        } else if (blanks_kept) {
          direct::copy_mapped(record + part.place.offset, out, width, map);
        } else {
          std::memcpy(out, record + part.place.offset, width);
          direct::map_bytes(out, width, map);
        }
        break;
      }
      case Part::Kind::str: {
        std::int64_t units = 0;
        // Earlier parts are already in the buffer at this point, so on false the caller must
        // discard all of it.
        if (!part.number.read(record, units)) return false;
        // The fast path needs the requested places to equal the field's decimals, because
        // write_units() does not round. With other places, or when the text does not fit,
        // write_str() does the general work.
        if (part.places != part.number.decimals ||
            !direct::write_units(units, part.places, part.width, out))
          write_str(Decimal::from_parts(units, part.number.decimals), part.width, part.places, out);
        // Digits, point, sign and padding go through the plain map too, so that the whole key is
        // in the same weights.
        direct::map_bytes(out, width, plain);
        break;
      }
      case Part::Kind::dtos: {
        Date date;
        if (!direct::read_date(part.place, record, date)) return false;
        // A real day's digits are the field's own bytes.
        if (date.empty()) {
          std::memset(out, ' ', width);
        } else {
          std::memcpy(out, record + part.place.offset, width);
        }
        direct::map_bytes(out, width, plain);
        break;
      }
    }
    out += width;
  }
  return true;
}

// --- values ----------------------------------------------------------------------------------

std::optional<DirectValue> DirectValue::of(const Node& root, const Structure& structure) {
  DirectValue value;
  if (root.type == Type::number) {
    const auto number = direct::number_field(root, structure);
    if (!number) return std::nullopt;
    value.number_ = *number;
    return value;
  }
  if (root.type == Type::date) {
    const auto place = direct::typed_field(root, structure, FieldType::date);
    if (!place) return std::nullopt;
    // Dates use only the place of number_; its decimals and integer flag have no meaning when
    // date_ is set.
    value.number_.place = *place;
    value.date_ = true;
    return value;
  }
  return std::nullopt;
}

bool DirectValue::number(const char* record, Decimal& out) const {
  std::int64_t units = 0;
  // The kind is checked first, so asking a date form for a number fails before its bytes are
  // parsed as digits.
  if (date_ || !number_.read(record, units)) return false;
  out = Decimal::from_parts(units, number_.decimals);
  return true;
}

bool DirectValue::date(const char* record, Date& out) const {
  return date_ && direct::read_date(number_.place, record, out);
}

// --- tests -----------------------------------------------------------------------------------

std::optional<DirectTest> DirectTest::of(const Node& root, const Structure& structure) {
  if (root.type != Type::logical) return std::nullopt;
  DirectTest test;
  const auto step = test.add(root, structure);
  if (!step) return std::nullopt;
  test.root_ = *step;
  return test;
}

// Appends the steps of a subtree and returns the index of its top step. Operands are added before
// their parent, so a step refers only to lower indices. Indices are kept, not pointers, as steps_
// may move while it grows.
std::optional<std::size_t> DirectTest::add(const Node& node, const Structure& structure) {
  Step step;
  if (node.kind == Node::Kind::unary && node.op == Op::not_) {
    const auto operand = add(node.args[0], structure);
    if (!operand) return std::nullopt;
    step.kind = Step::Kind::not_;
    step.left = *operand;
  } else if (node.kind == Node::Kind::binary && (node.op == Op::and_ || node.op == Op::or_)) {
    const auto left = add(node.args[0], structure);
    // An empty `right` also stands for a failed left operand, so the one check below covers both.
    const auto right = left ? add(node.args[1], structure) : std::nullopt;
    if (!right) return std::nullopt;
    step.kind = node.op == Op::and_ ? Step::Kind::and_ : Step::Kind::or_;
    step.left = *left;
    step.right = *right;
  } else if (node.kind == Node::Kind::call && node.args.empty() &&
             node.function->name == "DELETED") {
    step.kind = Step::Kind::deleted;
  } else if (const auto place = direct::typed_field(node, structure, FieldType::logical)) {
    step.kind = Step::Kind::logical;
    step.place = *place;
  } else if (node.kind == Node::Kind::binary && node.args.size() == 2) {
    // A number field on one side, a number on the other.
    bool swapped = false;
    auto field = direct::number_field(node.args[0], structure);
    auto number = direct::number_literal(node.args[1]);
    // The second attempt reads the operands the other way round. Two fields, or two literals, fail
    // both attempts.
    if (!field || !number) {
      swapped = true;
      field = direct::number_field(node.args[1], structure);
      number = direct::number_literal(node.args[0]);
    }
    if (!field || !number) return std::nullopt;
    bool less = false, equal = false, greater = false;
    switch (node.op) {
      case Op::equal:
      case Op::identical:
        equal = true;
        break;
      case Op::not_equal:
        less = greater = true;
        break;
      case Op::less:
        less = true;
        break;
      case Op::less_equal:
        less = equal = true;
        break;
      case Op::greater:
        greater = true;
        break;
      case Op::greater_equal:
        greater = equal = true;
        break;
      default:
        return std::nullopt;
    }
    // With the number on the left the order is mirrored: 5 < N holds when N is greater than 5, so
    // when_greater is set.
    if (swapped) std::swap(less, greater);
    // Both sides at the larger of their scales, so that they compare as whole numbers.
    const int scale = std::max(field->decimals, number->scale());
    static constexpr auto power = [](int n) {
      int128 p = 1;
      while (n-- > 0) p *= 10;
      return p;
    };
    // A number too large for the common scale rejects the form while it is being built, so that no
    // record is compared with a wrapped value.
    if (__builtin_mul_overflow(number->mantissa(), power(scale - number->scale()), &step.against))
      return std::nullopt;
    step.kind = Step::Kind::compare;
    step.field = *field;
    step.scale = power(scale - field->decimals);
    step.when_less = less;
    step.when_equal = equal;
    step.when_greater = greater;
  } else {
    return std::nullopt;
  }
  steps_.push_back(step);
  return steps_.size() - 1;
}

bool DirectTest::test(const char* record, bool& result) const {
  return run(root_, record, result);
}

// The evaluator's order: .AND. and .OR. stop at the left operand when it decides.
bool DirectTest::run(std::size_t index, const char* record, bool& result) const {
  const Step& step = steps_[index];
  switch (step.kind) {
    case Step::Kind::compare: {
      std::int64_t units = 0;
      if (!step.field.read(record, units)) return false;
      // The units are widened before the multiplication, which would otherwise take place in 64
      // bits.
      const int128 value = int128{units} * step.scale;
      result = value < step.against   ? step.when_less
               : value > step.against ? step.when_greater
                                      : step.when_equal;
      return true;
    }
    case Step::Kind::logical: {
      if (step.place.is_null(record)) {
        result = false;
        return true;
      }
      const auto on = detail::logical_of(record[step.place.offset]);
      // A byte that logical_of() does not recognise is reported as unread, not as false.
      if (!on) return false;
      result = *on;
      return true;
    }
    case Step::Kind::deleted:
      // The record's first byte is its deletion mark, ahead of all fields.
      result = record[0] == '*';
      return true;
    case Step::Kind::not_:
      if (!run(step.left, record, result)) return false;
      result = !result;
      return true;
    case Step::Kind::and_:
    case Step::Kind::or_:
      if (!run(step.left, record, result)) return false;
      // A true left operand settles .OR. and a false one settles .AND.; the right operand is then
      // not read, so bytes there that cannot be parsed do not matter.
      if (result == (step.kind == Step::Kind::or_)) return true;
      return run(step.right, record, result);
  }
  return false;
}

// --- all -------------------------------------------------------------------------------------

Direct Direct::of(const Node& root, const Structure& structure) {
  // All three are tried, but each checks the root's type first: text, number or date, and logical
  // exclude one another, so at most one is filled.
  Direct direct;
  direct.text = DirectText::of(root, structure);
  direct.value = DirectValue::of(root, structure);
  direct.test = DirectTest::of(root, structure);
  return direct;
}

}  // namespace xbase::expr
