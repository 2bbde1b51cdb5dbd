/*
 * Keeps registry values in the "registry" state document as a flat map from full key path to
 * values, with no tree of subkeys. key_of gives set, get, values and remove_key the same spelling
 * of a key, and lower case does so for value names, while the spelling last given to set is stored
 * beside the data.
 */
#include "host/state/registry.h"

#include "host/error.h"
#include "host/win_path.h"

namespace host::state {
namespace {

constexpr std::string_view kDocument = "registry";

// "HKLM\x" and "HKEY_LOCAL_MACHINE\x" name the same key.
std::string key_of(std::string_view key) {
  auto upper = winpath::upper(winpath::strip_backslash(key));
  for (auto [abbreviation, full] :
       {std::pair{"HKLM\\", "HKEY_LOCAL_MACHINE\\"}, std::pair{"HKCU\\", "HKEY_CURRENT_USER\\"}}) {
    // "hklm\Software\X\" becomes "HKEY_LOCAL_MACHINE\SOFTWARE\X"; a key already in the long form
    // matches neither prefix and stays.
    if (upper.starts_with(abbreviation))
      upper = full + upper.substr(std::string(abbreviation).size());
  }
  return upper;
}

}  // namespace

void Registry::set(std::string_view key, const RegistryValue& value, bool administrator) const {
  auto k = key_of(key);
  // Short forms are expanded by now, so one prefix covers both, and a refusal comes before the
  // document is touched.
  if (k.starts_with("HKEY_LOCAL_MACHINE\\") && !administrator) {
    throw Error("Access is denied.", 5);
  }
  store_.update(kDocument, [&](nlohmann::json& doc) {
    auto& entry = doc[k];
    entry["key"] = winpath::strip_backslash(key);
    entry["values"][winpath::lower(value.name)] = {
        {"name", value.name}, {"type", value.type}, {"data", value.data}};
  });
}

std::optional<RegistryValue> Registry::get(std::string_view key, std::string_view name) const {
  auto doc = store_.read(kDocument);
  auto it = doc.find(key_of(key));
  if (it == doc.end()) return std::nullopt;
  auto values = it->value("values", nlohmann::json::object());
  auto v = values.find(winpath::lower(name));
  if (v == values.end()) return std::nullopt;
  return RegistryValue{v->value("name", ""), v->value("type", ""), v->value("data", "")};
}

std::vector<RegistryValue> Registry::values(std::string_view key) const {
  std::vector<RegistryValue> all;
  auto doc = store_.read(kDocument);
  auto it = doc.find(key_of(key));
  if (it == doc.end()) return all;
  auto stored = it->value("values", nlohmann::json::object());
  // The JSON object is sorted by key, so the values come in order of their lower-case names.
  for (const auto& [n, v] : stored.items()) {
    all.push_back({v.value("name", ""), v.value("type", ""), v.value("data", "")});
  }
  return all;
}

bool Registry::remove_key(std::string_view key) const {
  bool removed = false;
  // Keys below this one are entries of their own and stay.
  store_.update(kDocument, [&](nlohmann::json& doc) { removed = doc.erase(key_of(key)) > 0; });
  return removed;
}

}  // namespace host::state
