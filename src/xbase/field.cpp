/*
 * Defines the columns of a table and where each one lies in a record. from_specs() checks
 * requested columns and computes offsets and flag bits, while from_layout() takes over a layout
 * that is already computed. Both fill a map from capitalised names to positions, which find() and
 * index_of() use, so the map must be kept in step with the field list. Field::spec() goes the
 * other way and reduces a column to what a caller would ask for.
 */
#include "xbase/field.h"

#include "host/win_path.h"
#include "xbase/error.h"

namespace xbase {

namespace {

[[noreturn]] void invalid(const std::string& name, const char* why) {
  throw Error(condition::invalid_field, "Invalid field definition: " + name + " (" + why + ").");
}

// Names have 1 to 10 characters and begin with a letter or underscore; digits may follow.
bool valid_name(std::string_view name) {
  if (name.empty() || name.size() > 10) return false;
  auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  if (!letter(name[0])) return false;
  for (char c : name)
    if (!letter(c) && !(c >= '0' && c <= '9')) return false;
  return true;
}

// Width of the fixed-width types; 0 for the types whose width is chosen.
int fixed_width(FieldType type) {
  switch (type) {
    case FieldType::integer:
    case FieldType::memo:
    case FieldType::general:
    case FieldType::blob:
      return 4;
    case FieldType::currency:
    case FieldType::date:
    case FieldType::datetime:
    case FieldType::double_:
      return 8;
    case FieldType::logical:
      return 1;
    default:
      return 0;
  }
}

// FieldType can hold any char value, so a type cast from a stray byte gets this far. A new type
// must be added here or from_specs() refuses it.
bool known_type(FieldType type) {
  switch (type) {
    case FieldType::character:
    case FieldType::numeric:
    case FieldType::floating:
    case FieldType::integer:
    case FieldType::currency:
    case FieldType::date:
    case FieldType::datetime:
    case FieldType::logical:
    case FieldType::memo:
    case FieldType::double_:
    case FieldType::general:
    case FieldType::varchar:
    case FieldType::varbinary:
    case FieldType::blob:
      return true;
  }
  return false;
}

}  // namespace

bool Field::is_memo_like() const {
  return type == FieldType::memo || type == FieldType::general || type == FieldType::blob;
}

// Offset and flag bits are left out, as they depend on the neighbouring columns and from_specs()
// assigns them anew.
FieldSpec Field::spec() const {
  FieldSpec s;
  s.name = name;
  s.type = type;
  s.width = width;
  s.decimals = decimals;
  s.nullable = nullable;
  s.binary = binary;
  s.autoinc_step = autoinc_step;
  s.autoinc_next = autoinc_next;
  return s;
}

Structure Structure::from_specs(const std::vector<FieldSpec>& specs) {
  Structure s;
  if (specs.empty()) throw Error(condition::invalid_field, "No fields found to process.");
  if (specs.size() > 255) throw Error(condition::invalid_field, "Too many fields.");
  int bits = 0;
  // Byte 0 holds the deleted flag. Columns of 10 and 5 bytes start at 1 and 11 and make a record
  // of 16 bytes.
  std::uint32_t offset = 1;
  for (const FieldSpec& spec : specs) {
    Field f;
    f.name = host::winpath::upper(spec.name);
    if (!valid_name(f.name)) invalid(spec.name, "name");
    // Finds earlier columns of this same loop, since each is entered in by_name_ as soon as it is
    // laid out.
    if (s.find(f.name))
      throw Error(condition::field_exists, "Field " + f.name + " already exists.");
    f.type = spec.type;
    if (!known_type(f.type)) invalid(f.name, "type");
    int fixed = fixed_width(f.type);
    f.width = fixed ? fixed : spec.width;
    f.decimals = 0;
    switch (f.type) {
      case FieldType::character:
      case FieldType::varchar:
      case FieldType::varbinary:
        if (f.width < 1 || f.width > 254) invalid(f.name, "width");
        break;
      case FieldType::numeric:
      case FieldType::floating:
        if (f.width < 1 || f.width > 20) invalid(f.name, "width");
        // Decimals must stay below the width to leave room for the point: a width of 5 takes at
        // most 4.
        if (spec.decimals < 0 || spec.decimals > 18 ||
            (spec.decimals > 0 && spec.decimals >= f.width))
          invalid(f.name, "decimals");
        f.decimals = spec.decimals;
        break;
      case FieldType::double_:
        if (spec.decimals < 0 || spec.decimals > 18) invalid(f.name, "decimals");
        f.decimals = spec.decimals;
        break;
      case FieldType::currency:
        f.decimals = 4;
        break;
      default:
        break;
    }
    f.nullable = spec.nullable;
    // These types are binary whatever the caller asked for, so their bytes are never converted.
    f.binary = spec.binary || f.type == FieldType::varbinary || f.type == FieldType::blob ||
               f.type == FieldType::general;
    if (spec.autoinc_step != 0) {
      if (f.type != FieldType::integer) invalid(f.name, "autoincrement");
      if (spec.autoinc_step < 1 || spec.autoinc_step > 255) invalid(f.name, "step");
      f.autoinc_step = spec.autoinc_step;
      f.autoinc_next = spec.autoinc_next;
    }
    // Flag bits are dealt out in column order, the length bit before the null bit. A nullable
    // varchar followed by a nullable integer gets bits 0 and 1, and the integer gets bit 2.
    // Records already written depend on this order.
    if (f.type == FieldType::varchar || f.type == FieldType::varbinary) f.varlength_bit = bits++;
    if (f.nullable) f.null_bit = bits++;
    f.offset = offset;
    offset += static_cast<std::uint32_t>(f.width);
    s.fields_.push_back(std::move(f));
    // The name is read back from the stored field because f has just been moved from.
    s.by_name_.emplace(name_key(s.fields_.back().name), s.fields_.size() - 1);
  }
  // The flags column sits behind the others, rounded up to whole bytes: 9 bits take 2. It is kept
  // outside fields_, so find() and loops over the columns do not meet it.
  if (bits > 0) {
    Field flags;
    flags.name = "_NullFlags";
    flags.type = static_cast<FieldType>('0');
    flags.width = (bits + 7) / 8;
    flags.offset = offset;
    offset += static_cast<std::uint32_t>(flags.width);
    s.null_flags_ = std::move(flags);
  }
  s.record_length_ = offset;
  return s;
}

// Field names are ASCII letters, digits and underscores, so ASCII case folding is enough.
bool same_name(std::string_view stored, std::string_view wanted) {
  if (stored.size() != wanted.size()) return false;
  if (stored == wanted) return true;
  for (std::size_t i = 0; i < stored.size(); ++i) {
    const char a = stored[i];
    const char b = wanted[i];
    if (a == b) continue;
    // Setting bit 0x20 folds capitals to small letters but also joins other pairs, such as '@' and
    // '`'. The range test keeps those apart.
    const char lower_a = static_cast<char>(a | 0x20);
    if (lower_a != static_cast<char>(b | 0x20) || lower_a < 'a' || lower_a > 'z') return false;
  }
  return true;
}

// Field names in capitals (ASCII letters only, as same_name() compares them).
std::string Structure::name_key(std::string_view name) {
  std::string key(name);
  for (char& c : key)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return key;
}

// emplace() keeps the first entry, so if a layout repeats a name, find() gives the earliest
// column.
void Structure::index_names() {
  by_name_.clear();
  for (std::size_t i = 0; i < fields_.size(); ++i) by_name_.emplace(name_key(fields_[i].name), i);
}

std::optional<std::size_t> Structure::find(std::string_view name) const {
  // Callers pass names with trailing blanks from padded fields now and then.
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
  // Routines name fields row after row: by name once per look-up, not per field.
  const auto found = by_name_.find(name_key(name));
  if (found != by_name_.end()) return found->second;
  return std::nullopt;
}

// A wrong or out-of-range hint costs little, as the full look-up follows. A name padded with
// blanks also takes that path, because same_name() does not trim.
std::optional<std::size_t> Structure::find(std::string_view name, std::size_t hint) const {
  if (hint < fields_.size() && same_name(fields_[hint].name, name)) return hint;
  return find(name);
}

std::size_t Structure::index_of(std::string_view name) const {
  if (auto i = find(name)) return *i;
  throw_field_not_found(name);
}

// Takes offsets, bits and record length as given, without the checks of from_specs(). The name map
// must be built here, or find() would know no column.
Structure Structure::from_layout(std::vector<Field> fields, std::optional<Field> null_flags,
                                 std::uint32_t record_length) {
  Structure s;
  s.fields_ = std::move(fields);
  s.null_flags_ = std::move(null_flags);
  s.record_length_ = record_length;
  s.index_names();
  return s;
}

bool Structure::has_autoincrement() const {
  for (const Field& f : fields_)
    if (f.autoincrement()) return true;
  return false;
}

bool Structure::has_varlength() const {
  for (const Field& f : fields_)
    if (f.varlength_bit >= 0) return true;
  return false;
}

bool Structure::has_memo() const {
  for (const Field& f : fields_)
    if (f.is_memo_like()) return true;
  return false;
}

}  // namespace xbase
