#pragma once
// Errors of the transfer and web-service layers. The number follows the platform's error
// numbers where one fits (80: the file exists; 12002 and up: the Internet functions' errors),
// so the classes above can report them as the platform would. No text here carries a password.
#include <stdexcept>
#include <string>

namespace net {

inline constexpr int kFileExists = 80;
inline constexpr int kTimeout = 12002;
inline constexpr int kExtendedError = 12003;  // the server refused the request
inline constexpr int kBadName = 123;          // not a usable address or remote name
inline constexpr int kLoginFailure = 12015;
inline constexpr int kCannotConnect = 12029;
inline constexpr int kConnectionAborted = 12030;
inline constexpr int kLocalFile = 29;  // the local file could not be read or written

class Error : public std::runtime_error {
 public:
  Error(int code, const std::string& message) : std::runtime_error(message), code_(code) {}
  int code() const { return code_; }

 private:
  int code_;
};

// The service answered with a SOAP fault; what() is its fault string.
class SoapFault : public Error {
 public:
  SoapFault(std::string fault_code, const std::string& fault_string)
      : Error(kExtendedError, fault_string), fault_code_(std::move(fault_code)) {}
  const std::string& fault_code() const { return fault_code_; }

 private:
  std::string fault_code_;
};

}  // namespace net
