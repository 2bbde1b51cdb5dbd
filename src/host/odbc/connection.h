#pragma once
// A small RAII layer over unixODBC: one connection opened by a connection string, statements
// executed directly, results fetched whole as texts with their column descriptions. Every
// refusal of the driver is thrown as odbc::Error carrying the driver's message.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/odbc/connection_string.h"
#include "host/odbc/error.h"

namespace host::odbc {

// SQL type codes of the columns (the ODBC standard's values).
enum class SqlType : int {
  kUnknown = 0,
  kChar = 1,
  kNumeric = 2,
  kDecimal = 3,
  kInteger = 4,
  kSmallInt = 5,
  kFloat = 6,
  kReal = 7,
  kDouble = 8,
  kVarChar = 12,
  kDate = 91,
  kTime = 92,
  kTimestamp = 93,
  kLongVarChar = -1,
  kBinary = -2,
  kVarBinary = -3,
  kLongVarBinary = -4,
  kBigInt = -5,
  kTinyInt = -6,
  kBit = -7,
  kWChar = -8,
  kWVarChar = -9,
  kWLongVarChar = -10,
};

struct Column {
  std::string name;
  SqlType type = SqlType::kUnknown;
  int raw_type = 0;         // the driver's type code, also when SqlType lacks it
  std::uint64_t width = 0;  // column size: characters, digits or bytes
  int decimals = 0;
  bool nullable = true;
};

using Row = std::vector<std::optional<std::string>>;  // nullopt is NULL

struct Result {
  std::vector<Column> columns;  // empty for a statement without a result set
  std::vector<Row> rows;
  std::int64_t affected = -1;  // rows affected by a statement without a result set

  bool has_result_set() const { return !columns.empty(); }
  // The count the driver reports for the first result: rows fetched, else rows affected.
  std::int64_t count() const {
    return has_result_set() ? static_cast<std::int64_t>(rows.size()) : affected;
  }
};

class Connection {
 public:
  // Connects without prompting; the string goes to the driver routed to the local server.
  Connection(std::string_view connection_string, const LocalServer& local = {});
  Connection(Connection&& other) noexcept;
  Connection& operator=(Connection&& other) noexcept;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection();

  bool connected() const { return dbc_ != nullptr; }

  // Executes one statement and fetches its first result; further results are discarded.
  Result execute(std::string_view statement);

  // True when the driver reports the disconnection as done; the handles are freed either way.
  bool disconnect() noexcept;

 private:
  void release() noexcept;

  void* env_ = nullptr;  // SQLHENV
  void* dbc_ = nullptr;  // SQLHDBC
};

}  // namespace host::odbc
