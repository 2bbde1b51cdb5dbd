#pragma once
// A refusal of the ODBC driver manager or driver, with the driver's own message.
#include <string>
#include <utility>

#include "host/error.h"

namespace host::odbc {

class Error : public host::Error {
 public:
  Error(const std::string& message, std::string sqlstate, int native_code)
      : host::Error(message, native_code), sqlstate_(std::move(sqlstate)) {}
  // The five-character SQLSTATE of the first diagnostic record ("28000": access denied).
  const std::string& sqlstate() const { return sqlstate_; }

 private:
  std::string sqlstate_;
};

}  // namespace host::odbc
