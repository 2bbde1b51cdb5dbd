/*
 * Turns a table into XML text with an inline schema, and such text back into a cursor. Writing
 * puts the schema first and then one element per row, with a child element for each value that is
 * not null. Reading finds the schema, builds the column list from it and then parses each row's
 * cells by those columns, so the schema must be there. A missing cell stands for null in both
 * directions, while an empty cell is an empty value.
 */
#include "xbase/xml/cursor_xml.h"

#include <pugixml.hpp>

#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "xbase/error.h"
#include "xbase/session.h"
#include "xbase/table.h"

namespace xbase {

namespace {

constexpr const char* root_name = "VFPData";
constexpr const char* xsd_ns = "http://www.w3.org/2001/XMLSchema";
constexpr const char* msdata_ns = "urn:schemas-microsoft-com:xml-msdata";
// Namespace of the attributes that keep a column's exact type letter, width and decimals. The
// reader goes by the local names of these attributes and does not compare this address.
constexpr const char* own_ns = "urn:velmora:xbase";

[[noreturn]] void invalid_xml(const std::string& why) {
  throw Error(11, "Function argument value, type, or count is invalid (" + why + ").");
}

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Several field types share one schema type: numeric, floating and currency are all decimals. The
// type letter written beside it is what lets the reader tell them apart.
const char* xsd_type(FieldType type) {
  switch (type) {
    case FieldType::numeric:
    case FieldType::floating:
    case FieldType::currency:
      return "xsd:decimal";
    case FieldType::integer:
      return "xsd:int";
    case FieldType::double_:
      return "xsd:double";
    case FieldType::date:
      return "xsd:date";
    case FieldType::datetime:
      return "xsd:dateTime";
    case FieldType::logical:
      return "xsd:boolean";
    case FieldType::general:
    case FieldType::varbinary:
    case FieldType::blob:
      return "xsd:base64Binary";
    default:
      return "xsd:string";
  }
}

std::string two(int n) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", n % 100);
  return text;
}

std::string date_text(const Date& d) {
  char text[16];
  // The remainders bound each part's length, so the text fits the buffer whatever the date holds.
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year % 10000, d.month % 100, d.day % 100);
  return text;
}

std::string datetime_text(const DateTime& t) {
  std::string text =
      date_text(t.date) + "T" + two(t.hour()) + ":" + two(t.minute()) + ":" + two(t.second());
  // The fraction is written only when it is not zero: a remainder of 250 gives ".250".
  if (const int ms = t.millisecond % 1000) {
    char part[8];
    std::snprintf(part, sizeof part, ".%03d", ms);
    text += part;
  }
  return text;
}

constexpr char base64_digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string base64(std::string_view bytes) {
  std::string out;
  std::size_t i = 0;
  // Three bytes make 24 bits, written as four digits of 6 bits from the top down: "Man" gives
  // "TWFu".
  for (; i + 2 < bytes.size(); i += 3) {
    const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                       (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                       static_cast<unsigned char>(bytes[i + 2]);
    for (int s = 18; s >= 0; s -= 6) out += base64_digits[(v >> s) & 63];
  }
  // One or two bytes left over are filled up with zero bits and padded to four characters: "Ma"
  // gives "TWE=" and "M" gives "TQ==".
  if (i < bytes.size()) {
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += base64_digits[(v >> 18) & 63];
    out += base64_digits[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? base64_digits[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// Collects 6 bits per digit and puts out a byte whenever 8 are there. For "TQ==" the digits 19 and
// 16 make 1232 in 12 bits; shifted right by 4 that is 77, "M", and the 4 bits left are dropped.
// High bits that overflow `v` belong to bytes already written.
std::string unbase64(std::string_view text) {
  std::string out;
  unsigned v = 0;
  int bits = 0;
  for (const char c : text) {
    if (c == '=' || std::isspace(static_cast<unsigned char>(c))) continue;
    const char* at = std::strchr(base64_digits, c);
    // strchr() also finds the terminating zero of the digit table, so a zero character must be
    // refused separately.
    if (!at || c == '\0') invalid_xml("bad base64 value");
    v = (v << 6) | static_cast<unsigned>(at - base64_digits);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((v >> bits) & 0xFF);
    }
  }
  return out;
}

std::string value_text(const Field& field, const Value& v) {
  switch (v.kind()) {
    case ValueKind::text: {
      // Only fixed-width character fields are trimmed; trailing blanks in varchar and memo texts
      // are part of the value.
      if (field.type != FieldType::character) return v.text();
      // Character fields are blank-padded: the padding is not part of the value.
      const auto end = v.text().find_last_not_of(' ');
      return end == std::string::npos ? std::string() : v.text().substr(0, end + 1);
    }
    case ValueKind::binary:
      return base64(v.bytes());
    case ValueKind::number:
      return v.number().to_string();
    case ValueKind::integer:
      return std::to_string(v.integer());
    case ValueKind::floating: {
      char text[40];
      // 17 significant digits are enough to read back the same double.
      std::snprintf(text, sizeof text, "%.17g", v.floating());
      return text;
    }
    case ValueKind::date:
      // An empty date becomes an empty cell, which parse_value() turns back into an empty date,
      // distinct from null.
      return v.date().empty() ? std::string() : date_text(v.date());
    case ValueKind::datetime:
      return v.datetime().empty() ? std::string() : datetime_text(v.datetime());
    case ValueKind::logical:
      return v.logical() ? "true" : "false";
    case ValueKind::null:
      break;
  }
  return {};
}

// Writes the nesting that read_cursor_xml() walks down again: schema, data set element,
// complexType, choice, row element, complexType, sequence, columns. A change to this shape must be
// made in both places.
void add_schema(pugi::xml_node root, const std::string& row_name, const Structure& structure) {
  pugi::xml_node schema = root.append_child("xsd:schema");
  schema.append_attribute("id") = root_name;
  schema.append_attribute("xmlns:xsd") = xsd_ns;
  schema.append_attribute("xmlns:msdata") = msdata_ns;
  schema.append_attribute("xmlns:xb") = own_ns;
  pugi::xml_node data = schema.append_child("xsd:element");
  data.append_attribute("name") = root_name;
  data.append_attribute("msdata:IsDataSet") = "true";
  pugi::xml_node choice = data.append_child("xsd:complexType").append_child("xsd:choice");
  choice.append_attribute("maxOccurs") = "unbounded";
  pugi::xml_node rows = choice.append_child("xsd:element");
  rows.append_attribute("name") = row_name.c_str();
  rows.append_attribute("minOccurs") = "0";
  rows.append_attribute("maxOccurs") = "unbounded";
  pugi::xml_node sequence = rows.append_child("xsd:complexType").append_child("xsd:sequence");
  for (const Field& f : structure.fields()) {
    pugi::xml_node column = sequence.append_child("xsd:element");
    column.append_attribute("name") = lower(f.name).c_str();
    // Lets a row leave the cell out, which is how a null is written.
    if (f.nullable) column.append_attribute("minOccurs") = "0";
    column.append_attribute("xb:type") = std::string(1, static_cast<char>(f.type)).c_str();
    column.append_attribute("xb:width") = f.width;
    column.append_attribute("xb:decimals") = f.decimals;
    if (f.nullable) column.append_attribute("xb:nullable") = "true";
    if (f.binary) column.append_attribute("xb:binary") = "true";
    if (f.autoincrement()) {
      column.append_attribute("xb:autoinc_step") = f.autoinc_step;
      column.append_attribute("xb:autoinc_next") = f.autoinc_next;
    }
    pugi::xml_node restriction =
        column.append_child("xsd:simpleType").append_child("xsd:restriction");
    restriction.append_attribute("base") = xsd_type(f.type);
    // Compared as a string_view, since comparing the pointers would not compare the text.
    if (std::string_view(xsd_type(f.type)) == "xsd:decimal") {
      restriction.append_child("xsd:totalDigits").append_attribute("value") = f.width;
      restriction.append_child("xsd:fractionDigits").append_attribute("value") = f.decimals;
    } else if (f.type == FieldType::character || f.type == FieldType::varchar) {
      restriction.append_child("xsd:maxLength").append_attribute("value") = f.width;
    }
  }
}

// --- reading -------------------------------------------------------------------------------

std::string_view local_name(const char* name) {
  const std::string_view n(name);
  const auto colon = n.find(':');
  return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

// Returns the first match or an empty node. Looking up a child of an empty node gives an empty
// node again, so a chain of these calls needs one check at its end.
pugi::xml_node child_named(pugi::xml_node node, std::string_view local) {
  for (pugi::xml_node c : node.children())
    if (c.type() == pugi::node_element && local_name(c.name()) == local) return c;
  return {};
}

// Finds prefixed attributes only. A schema element may have a plain "type" attribute of its own,
// which must not be taken for our type letter.
pugi::xml_attribute attribute(pugi::xml_node node, std::string_view local) {
  for (pugi::xml_attribute a : node.attributes())
    if (local_name(a.name()) == local &&
        std::string_view(a.name()).find(':') != std::string_view::npos)
      return a;
  return {};
}

// A column from the schema: our own type letter and sizes when present, else the XSD facets.
FieldSpec column_of(pugi::xml_node element) {
  FieldSpec spec;
  spec.name = element.attribute("name").value();
  // Names are written in lower case and become upper case again here.
  for (char& c : spec.name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const pugi::xml_node restriction = child_named(child_named(element, "simpleType"), "restriction");
  const std::string_view base = local_name(restriction.attribute("base").value());
  const auto facet = [&](std::string_view name) {
    return child_named(restriction, name).attribute("value").as_int(0);
  };
  // With a one-letter type all sizes come from our own attributes and the facets are not looked
  // at. Without an autoincrement step the column gets 0, and without a next value 1.
  if (const auto type = attribute(element, "type"); type && std::strlen(type.value()) == 1) {
    spec.type = static_cast<FieldType>(type.value()[0]);
    spec.width = attribute(element, "width").as_int(0);
    spec.decimals = attribute(element, "decimals").as_int(0);
    spec.nullable = attribute(element, "nullable").as_bool(false);
    spec.binary = attribute(element, "binary").as_bool(false);
    spec.autoinc_step = attribute(element, "autoinc_step").as_int(0);
    spec.autoinc_next = attribute(element, "autoinc_next").as_int(1);
    return spec;
  }
  // Without our attributes, a cell that may be left out is the sign of a column that takes nulls.
  spec.nullable = std::string_view(element.attribute("minOccurs").value()) == "0";
  if (base == "decimal") {
    spec.type = FieldType::numeric;
    // A decimal without a total digit count gets a width of 20.
    spec.width = facet("totalDigits") > 0 ? facet("totalDigits") : 20;
    spec.decimals = facet("fractionDigits");
  } else if (base == "int") {
    spec.type = FieldType::integer;
  } else if (base == "double") {
    spec.type = FieldType::double_;
  } else if (base == "date") {
    spec.type = FieldType::date;
  } else if (base == "dateTime") {
    spec.type = FieldType::datetime;
  } else if (base == "boolean") {
    spec.type = FieldType::logical;
  } else if (base == "base64Binary") {
    spec.type = FieldType::blob;
  } else {
    const int length = facet("maxLength");
    // A length from 1 to 254 fits a character field; without a length, or with 300, the column
    // becomes a memo. Schema types not listed above end up here too.
    if (length > 0 && length <= 254) {
      spec.type = FieldType::character;
      spec.width = length;
    } else {
      spec.type = FieldType::memo;
    }
  }
  return spec;
}

// Reads exactly `count` digits from position `at`: for "2024-03-09", position 5 and count 2 give
// 3. Text that is too short or holds anything but digits throws.
int digits(std::string_view text, std::size_t at, std::size_t count) {
  int value = 0;
  if (at + count > text.size()) invalid_xml("bad date");
  for (std::size_t i = at; i < at + count; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) invalid_xml("bad date");
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

Date parse_date(std::string_view text) {
  // The length is checked first, so positions 4 and 7 exist. What follows the tenth character is
  // ignored, which lets the date-time case pass its whole text.
  if (text.size() < 10 || text[4] != '-' || text[7] != '-') invalid_xml("bad date");
  const Date d{digits(text, 0, 4), digits(text, 5, 2), digits(text, 8, 2)};
  if (!d.valid()) invalid_xml("bad date");
  return d;
}

// An empty cell gives the type's zero or empty value and not null; null is a cell that is absent
// and never gets here.
Value parse_value(const FieldSpec& spec, std::string_view text) {
  switch (spec.type) {
    case FieldType::numeric:
    case FieldType::floating:
    case FieldType::currency: {
      if (text.empty()) return Value(Decimal::from_parts(0, spec.decimals));
      const auto d = Decimal::parse(text);
      if (!d) invalid_xml("bad number");
      return Value(*d);
    }
    case FieldType::integer: {
      std::int32_t n = 0;
      if (!text.empty() &&
          std::from_chars(text.data(), text.data() + text.size(), n).ec != std::errc())
        invalid_xml("bad integer");
      return Value(n);
    }
    case FieldType::double_: {
      if (text.empty()) return Value(0.0);
      // strtod() needs a terminated string, which a string_view does not promise. The end pointer
      // check below refuses text after the number.
      const std::string s(text);
      char* end = nullptr;
      const double d = std::strtod(s.c_str(), &end);
      if (end != s.c_str() + s.size()) invalid_xml("bad double");
      return Value(d);
    }
    case FieldType::date:
      return Value(text.empty() ? Date{} : parse_date(text));
    case FieldType::datetime: {
      if (text.empty()) return Value(DateTime{});
      if (text.size() < 19 || text[10] != 'T' || text[13] != ':' || text[16] != ':')
        invalid_xml("bad date-time");
      DateTime t = DateTime::from_parts(parse_date(text), digits(text, 11, 2), digits(text, 14, 2),
                                        digits(text, 17, 2));
      // Three digits after the point are added as milliseconds, so ".789" adds 789.
      if (text.size() >= 23 && text[19] == '.') t.millisecond += digits(text, 20, 3);
      return Value(t);
    }
    case FieldType::logical:
      // XML Schema allows both spellings of true; any other text reads as false.
      return Value(text == "true" || text == "1");
    case FieldType::general:
    case FieldType::varbinary:
    case FieldType::blob:
      return Value::binary(unbase64(text));
    default:
      return Value(std::string(text));
  }
}

}  // namespace

std::string cursor_to_xml(Table& table) {
  const Structure& structure = table.structure();
  const std::string row_name = lower(table.name());
  pugi::xml_document doc;
  pugi::xml_node declaration = doc.append_child(pugi::node_declaration);
  declaration.append_attribute("version") = "1.0";
  declaration.append_attribute("encoding") = "UTF-8";
  declaration.append_attribute("standalone") = "yes";
  pugi::xml_node root = doc.append_child(root_name);
  add_schema(root, row_name, structure);

  // The walk moves the table's record pointer, so the place is noted and restored afterwards. A
  // table at end of file needs no restoring, as the walk ends there as well.
  const std::uint32_t was = table.eof() ? 0 : table.recno();
  for (table.go_top(); !table.eof(); table.skip(1)) {
    pugi::xml_node row = root.append_child(row_name.c_str());
    for (std::size_t i = 0; i < structure.size(); ++i) {
      const Value v = table.get(i);
      if (v.is_null()) continue;
      const Field& f = structure[i];
      row.append_child(lower(f.name).c_str()).text() = value_text(f, v).c_str();
    }
  }
  if (was != 0) table.go_to(was);

  std::ostringstream out;
  doc.save(out, "\t", pugi::format_default, pugi::encoding_utf8);
  return out.str();
}

XmlRows read_cursor_xml(std::string_view xml) {
  pugi::xml_document doc;
  const auto parsed = doc.load_buffer(
      xml.data(), xml.size(),
      // Line ends inside values stay as written.
      (pugi::parse_default & ~pugi::parse_eol) | pugi::parse_ws_pcdata_single, pugi::encoding_utf8);
  if (!parsed) invalid_xml(parsed.description());
  const pugi::xml_node root = doc.document_element();
  const pugi::xml_node schema = child_named(root, "schema");
  // schema / element (the data set) / complexType / choice / element (the rows)
  const pugi::xml_node rows_element = child_named(
      child_named(child_named(child_named(schema, "element"), "complexType"), "choice"), "element");
  const pugi::xml_node sequence = child_named(child_named(rows_element, "complexType"), "sequence");
  // One check covers the whole path above, since a missing step leaves all later nodes empty.
  if (!rows_element || !sequence) invalid_xml("no inline schema");

  XmlRows out;
  out.name = rows_element.attribute("name").value();
  // The names as the schema spells them: column_of() changes them to upper case, but XML names are
  // case-sensitive when the cells are looked up.
  std::vector<std::string> element_names;
  for (pugi::xml_node column : sequence.children()) {
    if (column.type() != pugi::node_element || local_name(column.name()) != "element") continue;
    element_names.push_back(column.attribute("name").value());
    out.columns.push_back(column_of(column));
  }
  if (out.columns.empty()) invalid_xml("a schema without columns");

  for (pugi::xml_node row : root.children()) {
    // Skips the schema, which is a child of the root as well, and anything else not named like the
    // rows.
    if (row.type() != pugi::node_element || out.name != row.name()) continue;
    // The values start as null, so a missing cell needs no further step.
    std::vector<Value> values(out.columns.size());
    for (std::size_t i = 0; i < out.columns.size(); ++i) {
      const pugi::xml_node cell = row.child(element_names[i].c_str());
      if (!cell) continue;  // null
      values[i] = parse_value(out.columns[i], cell.text().get());
    }
    out.rows.push_back(std::move(values));
  }
  return out;
}

Table& xml_to_cursor(Session& session, std::string_view xml, std::string_view alias) {
  // All of the XML is parsed before the cursor is created, so a malformed document throws without
  // leaving a half-filled cursor behind.
  XmlRows data = read_cursor_xml(xml);
  Table& cursor = session.create_cursor(alias, data.columns);
  for (auto& row : data.rows) {
    std::vector<Assignment> values;
    for (std::size_t i = 0; i < data.columns.size(); ++i) {
      // A column that takes no nulls gets no assignment for a missing cell and is left to what
      // append() gives an unassigned column.
      if (row[i].is_null() && !data.columns[i].nullable) continue;
      values.emplace_back(data.columns[i].name, std::move(row[i]));
    }
    cursor.append(values);
  }
  cursor.go_top();
  return cursor;
}

}  // namespace xbase
