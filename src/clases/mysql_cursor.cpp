#include "clases/mysql_cursor.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <set>
#include <string>

#include "host/win_path.h"
#include "xbase/decimal.h"
#include "xbase/session.h"
#include "xbase/table.h"
#include "xbase/value.h"

namespace velmora::mysql_cursor {
namespace {

using host::odbc::SqlType;
using xbase::FieldSpec;
using xbase::FieldType;

constexpr int kMaxCharWidth = 254;

std::string field_name(std::string_view column, std::size_t index, std::set<std::string>& taken) {
  std::string name;
  for (char c : column) {
    if (name.size() == 10) break;
    name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  }
  if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) {
    name = "exp_" + std::to_string(index + 1);
  }
  name = host::winpath::upper(name);
  for (int n = 1; taken.contains(name); ++n) {
    const std::string suffix = "_" + std::to_string(n);
    name = name.substr(0, 10 - suffix.size()) + suffix;
  }
  taken.insert(name);
  return name;
}

FieldSpec spec_of(const host::odbc::Column& column) {
  FieldSpec spec;
  spec.nullable = true;
  const int width = static_cast<int>(std::min<std::uint64_t>(column.width, 1'000'000));
  switch (column.type) {
    case SqlType::kChar:
    case SqlType::kVarChar:
    case SqlType::kWChar:
    case SqlType::kWVarChar:
      if (width > kMaxCharWidth) {
        spec.type = FieldType::memo;
      } else {
        spec.type = FieldType::character;
        spec.width = std::max(width, 1);
      }
      break;
    case SqlType::kNumeric:
    case SqlType::kDecimal:
      spec.type = FieldType::numeric;
      spec.decimals = std::clamp(column.decimals, 0, 18);
      // Digits, the sign and the point.
      spec.width = std::clamp(width + 1 + (spec.decimals > 0 ? 1 : 0), spec.decimals + 2, 20);
      break;
    case SqlType::kInteger:
    case SqlType::kSmallInt:
    case SqlType::kTinyInt:
      spec.type = FieldType::integer;
      break;
    case SqlType::kBigInt:
      spec.type = FieldType::numeric;
      spec.width = 20;
      break;
    case SqlType::kFloat:
    case SqlType::kReal:
    case SqlType::kDouble:
      spec.type = FieldType::double_;
      spec.decimals = std::clamp(column.decimals, 0, 18);
      break;
    case SqlType::kDate:
      spec.type = FieldType::date;
      break;
    case SqlType::kTimestamp:
      spec.type = FieldType::datetime;
      break;
    case SqlType::kTime:
      spec.type = FieldType::character;
      spec.width = 8;
      break;
    case SqlType::kBit:
      spec.type = FieldType::logical;
      break;
    case SqlType::kBinary:
    case SqlType::kVarBinary:
      if (width > 0 && width <= kMaxCharWidth) {
        spec.type = FieldType::varbinary;
        spec.width = width;
      } else {
        spec.type = FieldType::blob;
      }
      break;
    case SqlType::kLongVarBinary:
      spec.type = FieldType::blob;
      break;
    default:
      spec.type = FieldType::memo;
  }
  return spec;
}

int to_int(std::string_view text) {
  int value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

xbase::Date date_of(std::string_view text) {
  if (text.size() < 10) return {};
  xbase::Date date{to_int(text.substr(0, 4)), to_int(text.substr(5, 2)), to_int(text.substr(8, 2))};
  return date.valid() ? date : xbase::Date{};  // "0000-00-00" reads as the empty date
}

xbase::Value value_of(const FieldSpec& spec, const std::optional<std::string>& text) {
  if (!text) return xbase::Value::null();
  switch (spec.type) {
    case FieldType::numeric:
      return xbase::Decimal::parse(*text).value_or(xbase::Decimal{});
    case FieldType::integer:
      return static_cast<std::int32_t>(to_int(*text));
    case FieldType::double_:
      return std::strtod(text->c_str(), nullptr);
    case FieldType::date:
      return date_of(*text);
    case FieldType::datetime: {
      const xbase::Date date = date_of(*text);
      if (date.empty() || text->size() < 19) return xbase::DateTime{};
      return xbase::DateTime::from_parts(date, to_int(text->substr(11, 2)),
                                         to_int(text->substr(14, 2)), to_int(text->substr(17, 2)));
    }
    case FieldType::logical:
      return *text != "0" && !text->empty();
    case FieldType::varbinary:
    case FieldType::blob:
      return xbase::Value::binary(*text);
    default:
      return *text;
  }
}

}  // namespace

std::vector<FieldSpec> columns_of(const std::vector<host::odbc::Column>& columns) {
  std::vector<FieldSpec> specs;
  std::set<std::string> taken;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    FieldSpec spec = spec_of(columns[i]);
    spec.name = field_name(columns[i].name, i, taken);
    specs.push_back(std::move(spec));
  }
  return specs;
}

xbase::Table& fill_cursor(xbase::Session& session, std::string_view alias,
                          const host::odbc::Result& result) {
  const std::vector<FieldSpec> specs = columns_of(result.columns);
  xbase::Table& cursor = session.create_cursor(alias, specs);
  std::vector<xbase::Assignment> values;
  for (const host::odbc::Row& row : result.rows) {
    values.clear();
    for (std::size_t i = 0; i < specs.size(); ++i) {
      values.emplace_back(specs[i].name, value_of(specs[i], row[i]));
    }
    cursor.append(values);
  }
  cursor.go_top();
  session.select(alias);
  return cursor;
}

}  // namespace velmora::mysql_cursor
