#include "host/state/firewall.h"

#include "host/win_path.h"

namespace host::state {
namespace {

constexpr std::string_view kDocument = "firewall";

// The rule groups of a fresh Windows installation that the system switches.
void ensure_defaults(nlohmann::json& doc) {
  if (!doc.contains("rules")) doc["rules"] = nlohmann::json::array();
  if (!doc.contains("groups")) doc["groups"] = {{"File and Printer Sharing", false}};
}

nlohmann::json to_json(const FirewallRule& rule) {
  return {{"name", rule.name},         {"dir", rule.direction},        {"action", rule.action},
          {"protocol", rule.protocol}, {"localport", rule.local_port}, {"program", rule.program},
          {"enable", rule.enabled}};
}

FirewallRule from_json(const nlohmann::json& j) {
  FirewallRule rule;
  rule.name = j.value("name", "");
  rule.direction = j.value("dir", "in");
  rule.action = j.value("action", "allow");
  rule.protocol = j.value("protocol", "any");
  rule.local_port = j.value("localport", "");
  rule.program = j.value("program", "");
  rule.enabled = j.value("enable", true);
  return rule;
}

}  // namespace

void Firewall::add(const FirewallRule& rule) const {
  store_.update(kDocument, [&](nlohmann::json& doc) {
    ensure_defaults(doc);
    doc["rules"].push_back(to_json(rule));
  });
}

int Firewall::remove(std::string_view name, std::optional<std::string> direction) const {
  int removed = 0;
  store_.update(kDocument, [&](nlohmann::json& doc) {
    ensure_defaults(doc);
    auto kept = nlohmann::json::array();
    for (const auto& rule : doc["rules"]) {
      bool match = winpath::iequals(rule.value("name", ""), name) &&
                   (!direction || winpath::iequals(rule.value("dir", ""), *direction));
      if (match) {
        ++removed;
      } else {
        kept.push_back(rule);
      }
    }
    doc["rules"] = std::move(kept);
  });
  return removed;
}

int Firewall::set_enabled(std::string_view name, bool enabled) const {
  int changed = 0;
  store_.update(kDocument, [&](nlohmann::json& doc) {
    ensure_defaults(doc);
    for (auto& rule : doc["rules"]) {
      if (winpath::iequals(rule.value("name", ""), name)) {
        rule["enable"] = enabled;
        ++changed;
      }
    }
  });
  return changed;
}

bool Firewall::set_group_enabled(std::string_view group, bool enabled) const {
  bool found = false;
  store_.update(kDocument, [&](nlohmann::json& doc) {
    ensure_defaults(doc);
    for (auto& [name, value] : doc["groups"].items()) {
      if (winpath::iequals(name, group)) {
        value = enabled;
        found = true;
      }
    }
  });
  return found;
}

std::vector<FirewallRule> Firewall::rules() const {
  auto doc = store_.read(kDocument);
  ensure_defaults(doc);
  std::vector<FirewallRule> all;
  for (const auto& rule : doc["rules"]) all.push_back(from_json(rule));
  return all;
}

std::vector<FirewallRule> Firewall::rules_named(std::string_view name) const {
  std::vector<FirewallRule> named;
  for (auto& rule : rules()) {
    if (winpath::iequals(rule.name, name)) named.push_back(std::move(rule));
  }
  return named;
}

std::optional<bool> Firewall::group_enabled(std::string_view group) const {
  auto doc = store_.read(kDocument);
  ensure_defaults(doc);
  for (const auto& [name, value] : doc["groups"].items()) {
    if (winpath::iequals(name, group)) return value.get<bool>();
  }
  return std::nullopt;
}

}  // namespace host::state
