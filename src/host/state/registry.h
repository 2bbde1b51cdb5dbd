#pragma once
// Registry values of the host ("HKEY_LOCAL_MACHINE\SOFTWARE\...\Uninstall\Velmora"). Key and
// value names ignore case, as in Windows.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/state_store.h"

namespace host::state {

struct RegistryValue {
  std::string name;
  std::string type = "REG_SZ";
  std::string data;
};

class Registry {
 public:
  explicit Registry(const StateStore& store) : store_(store) {}

  // Throws host::Error (access denied, 5) for HKEY_LOCAL_MACHINE without administrator rights.
  void set(std::string_view key, const RegistryValue& value, bool administrator) const;
  std::optional<RegistryValue> get(std::string_view key, std::string_view name) const;
  std::vector<RegistryValue> values(std::string_view key) const;
  bool remove_key(std::string_view key) const;

 private:
  const StateStore& store_;
};

}  // namespace host::state
