#pragma once
// The Windows firewall of the host: rules (several may share a name) and the rule groups that
// Windows brings with it, switched on and off as a whole.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/state_store.h"

namespace host::state {

struct FirewallRule {
  std::string name;
  std::string direction = "in";  // "in" or "out"
  std::string action = "allow";  // "allow", "block" or "bypass"
  std::string protocol = "any";
  std::string local_port;  // empty: any
  std::string program;     // empty: any
  bool enabled = true;
};

class Firewall {
 public:
  explicit Firewall(const StateStore& store) : store_(store) {}

  void add(const FirewallRule& rule) const;
  // Removes the rules of that name (and direction, when given); the number removed.
  int remove(std::string_view name, std::optional<std::string> direction = std::nullopt) const;
  // Number of rules changed.
  int set_enabled(std::string_view name, bool enabled) const;
  // False when the host has no group of that name.
  bool set_group_enabled(std::string_view group, bool enabled) const;

  std::vector<FirewallRule> rules() const;
  std::vector<FirewallRule> rules_named(std::string_view name) const;
  std::optional<bool> group_enabled(std::string_view group) const;

 private:
  const StateStore& store_;
};

}  // namespace host::state
