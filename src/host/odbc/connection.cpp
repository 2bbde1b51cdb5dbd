/*
 * Opens one ODBC connection and turns each statement into a Result of texts. Handles nest,
 * environment, connection, statement, and are freed in reverse: execute() holds its statement in a
 * Statement that is gone when the call ends, and disconnect() frees the connection before
 * release() frees the environment. A refused call usually goes through diagnostics(), which must
 * read the records while the handle still exists. dbc_ is set only after a successful connect, so
 * non-null means connected.
 */
#include "host/odbc/connection.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <utility>

namespace host::odbc {
namespace {

bool ok(SQLRETURN rc) {
  return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
}

// The driver's diagnostic records of a handle, joined; the first record's SQLSTATE.
Error diagnostics(SQLSMALLINT kind, SQLHANDLE handle, std::string_view fallback) {
  std::string message;
  std::string first_state;
  int first_code = 0;
  for (SQLSMALLINT record = 1;; ++record) {
    SQLCHAR state[6] = {};
    SQLINTEGER code = 0;
    SQLCHAR text[SQL_MAX_MESSAGE_LENGTH + 1] = {};
    SQLSMALLINT length = 0;
    // Records are numbered from 1 and the loop ends at the first number without one. A text too
    // long for the buffer comes back cut, with SQL_SUCCESS_WITH_INFO, and is still used.
    if (!ok(SQLGetDiagRec(kind, handle, record, state, &code, text, sizeof text, &length))) break;
    if (record == 1) {
      first_state = reinterpret_cast<const char*>(state);
      first_code = static_cast<int>(code);
    } else {
      message += "\n";
    }
    message += reinterpret_cast<const char*>(text);
  }
  if (message.empty()) message = std::string(fallback);
  return Error(message, first_state, first_code);
}

// A statement handle freed on every path.
class Statement {
 public:
  explicit Statement(SQLHDBC dbc) {
    if (!ok(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &handle_))) {
      throw diagnostics(SQL_HANDLE_DBC, dbc, "The statement could not be allocated");
    }
  }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement() { SQLFreeHandle(SQL_HANDLE_STMT, handle_); }
  SQLHSTMT get() const { return handle_; }
  [[noreturn]] void fail(std::string_view fallback) const {
    throw diagnostics(SQL_HANDLE_STMT, handle_, fallback);
  }

 private:
  SQLHSTMT handle_ = SQL_NULL_HSTMT;
};

std::vector<Column> describe(const Statement& stmt, SQLSMALLINT count) {
  std::vector<Column> columns;
  for (SQLUSMALLINT i = 1; i <= static_cast<SQLUSMALLINT>(count); ++i) {
    SQLCHAR name[256] = {};
    SQLSMALLINT name_length = 0, type = 0, decimals = 0, nullable = 0;
    SQLULEN size = 0;
    if (!ok(SQLDescribeCol(stmt.get(), i, name, sizeof name, &name_length, &type, &size, &decimals,
                           &nullable))) {
      stmt.fail("The result columns could not be described");
    }
    Column column;
    column.name = reinterpret_cast<const char*>(name);
    column.raw_type = type;
    column.type = static_cast<SqlType>(type);
    column.width = size;
    column.decimals = decimals;
    // A nullability the driver does not know counts as nullable.
    column.nullable = nullable != SQL_NO_NULLS;
    columns.push_back(std::move(column));
  }
  return columns;
}

// One value as text (binary columns as their bytes), fetched in pieces of any length.
std::optional<std::string> value(const Statement& stmt, SQLUSMALLINT index, bool binary) {
  const SQLSMALLINT target = binary ? SQL_C_BINARY : SQL_C_CHAR;
  const std::size_t terminator = binary ? 0 : 1;
  std::string text;
  char buffer[4096];
  for (;;) {
    SQLLEN indicator = 0;
    const SQLRETURN rc = SQLGetData(stmt.get(), index, target, buffer, sizeof buffer, &indicator);
    if (rc == SQL_NO_DATA) break;
    if (!ok(rc)) stmt.fail("The result could not be fetched");
    // NULL has to be caught before the indicator is used as a length. An empty text has indicator
    // 0 and gives an empty string instead.
    if (indicator == SQL_NULL_DATA) return std::nullopt;
    // The driver ends each text piece with a NUL, so 4095 of the 4096 bytes carry data. A value of
    // 5000 characters reports 5000, more than fits, and adds 4095; the next call reports the
    // remaining 905 and ends the loop. SQL_NO_TOTAL means that more is left but its length is
    // unknown.
    const bool truncated = indicator == SQL_NO_TOTAL ||
                           static_cast<std::size_t>(indicator) > sizeof buffer - terminator;
    const std::size_t piece =
        truncated ? sizeof buffer - terminator : static_cast<std::size_t>(indicator);
    text.append(buffer, piece);
    if (!truncated) break;
  }
  return text;
}

// Fetched as SQL_C_CHAR, binary data would arrive as hex digits, the byte 0x41 as the two
// characters 41.
bool is_binary(SqlType type) {
  return type == SqlType::kBinary || type == SqlType::kVarBinary || type == SqlType::kLongVarBinary;
}

}  // namespace

Connection::Connection(std::string_view connection_string, const LocalServer& local) {
  if (!ok(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_))) {
    env_ = nullptr;
    throw Error("The ODBC environment could not be allocated", "HY001", 0);
  }
  // The version must be set before a connection handle can be allocated.
  SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  SQLHDBC dbc = SQL_NULL_HDBC;
  if (!ok(SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc))) {
    // The Error is built first, since freeing the handle would lose its records. The destructor
    // does not run when a constructor throws, so the cleanup is done by hand.
    Error error = diagnostics(SQL_HANDLE_ENV, env_, "The ODBC environment could not be allocated");
    release();
    throw error;
  }
  std::string text = route_to_local_server(connection_string, local);
  SQLCHAR out[1024];
  SQLSMALLINT out_length = 0;
  const SQLRETURN rc = SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(text.data()),
                                        static_cast<SQLSMALLINT>(text.size()), out, sizeof out,
                                        &out_length, SQL_DRIVER_NOPROMPT);
  // The texts held a password: clear them before they go back to the heap.
  std::fill(text.begin(), text.end(), '\0');
  std::fill(std::begin(out), std::end(out), SQLCHAR{0});
  if (!ok(rc)) {
    Error error = diagnostics(SQL_HANDLE_DBC, dbc, "The connection failed");
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    release();
    throw error;
  }
  dbc_ = dbc;
}

// The source keeps null handles, so its destructor frees nothing and connected() turns false.
Connection::Connection(Connection&& other) noexcept
    : env_(std::exchange(other.env_, nullptr)), dbc_(std::exchange(other.dbc_, nullptr)) {}

Connection& Connection::operator=(Connection&& other) noexcept {
  // Without this test a self-assignment would close the very connection it should keep.
  if (this != &other) {
    disconnect();
    env_ = std::exchange(other.env_, nullptr);
    dbc_ = std::exchange(other.dbc_, nullptr);
  }
  return *this;
}

Connection::~Connection() {
  disconnect();
}

Result Connection::execute(std::string_view statement) {
  if (!dbc_) throw Error("Connection not open", "08003", 0);
  Statement stmt(dbc_);
  std::string text(statement);
  const SQLRETURN rc = SQLExecDirect(stmt.get(), reinterpret_cast<SQLCHAR*>(text.data()),
                                     static_cast<SQLINTEGER>(text.size()));
  // SQL_NO_DATA is no failure: an UPDATE or DELETE that matches no row returns it.
  if (rc != SQL_NO_DATA && !ok(rc)) stmt.fail("The statement failed");

  Result result;
  SQLSMALLINT count = 0;
  if (!ok(SQLNumResultCols(stmt.get(), &count))) stmt.fail("The result could not be fetched");
  if (count == 0) {
    // Stays -1 when the driver cannot tell the count.
    SQLLEN affected = -1;
    if (ok(SQLRowCount(stmt.get(), &affected))) result.affected = affected;
    return result;
  }
  result.columns = describe(stmt, count);
  for (;;) {
    const SQLRETURN fetched = SQLFetch(stmt.get());
    if (fetched == SQL_NO_DATA) break;
    if (!ok(fetched)) stmt.fail("The result could not be fetched");
    Row row;
    row.reserve(result.columns.size());
    // Columns are read in ascending order, because a driver need not allow SQLGetData to go back
    // to an earlier one.
    for (std::size_t i = 0; i < result.columns.size(); ++i) {
      row.push_back(
          value(stmt, static_cast<SQLUSMALLINT>(i + 1), is_binary(result.columns[i].type)));
    }
    result.rows.push_back(std::move(row));
  }
  return result;
}

bool Connection::disconnect() noexcept {
  bool done = false;
  // Both handles are null afterwards, so a second call, or the destructor, finds nothing to free;
  // such a call answers false.
  if (dbc_) {
    done = ok(SQLDisconnect(dbc_));
    SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
    dbc_ = nullptr;
  }
  release();
  return done;
}

void Connection::release() noexcept {
  if (env_) SQLFreeHandle(SQL_HANDLE_ENV, env_);
  env_ = nullptr;
}

}  // namespace host::odbc
