#include "net/json_reply.h"

#include <nlohmann/json.hpp>

namespace net {

std::optional<std::string> json_member(std::string_view reply, std::string_view name) {
  auto doc = nlohmann::json::parse(reply, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return std::nullopt;
  auto it = doc.find(name);
  if (it == doc.end()) return std::nullopt;
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number() || it->is_boolean()) return it->dump();
  return std::nullopt;
}

}  // namespace net
