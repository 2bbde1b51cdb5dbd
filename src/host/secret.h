#pragma once
// A secret value of the tool's settings. It has no stream output and no implicit
// conversion, so it cannot slip into a log line or a message by accident.
#include <string>
#include <utility>

namespace host {

class Secret {
 public:
  Secret() = default;
  explicit Secret(std::string value) : value_(std::move(value)) {}
  const std::string& reveal() const { return value_; }
  bool empty() const { return value_.empty(); }
  friend bool operator==(const Secret&, const Secret&) = default;

 private:
  std::string value_;
};

}  // namespace host
