#pragma once
// Errors raised inside the host model. They carry a Windows-like message and, where the
// platform has one, its error number; the system's classes catch them at their own boundary.
#include <stdexcept>
#include <string>

namespace host {

class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message, int code = 0)
      : std::runtime_error(message), code_(code) {}
  int code() const { return code_; }

 private:
  int code_;
};

}  // namespace host
