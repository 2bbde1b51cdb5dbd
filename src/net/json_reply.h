#pragma once
// Replies of the web service that carry a JSON object.
#include <optional>
#include <string>
#include <string_view>

namespace net {

// The member `name` of the JSON object in `reply` as text: a string as it is, a number or a
// logical as written. nullopt when the reply is no object or lacks a plain member of that name.
std::optional<std::string> json_member(std::string_view reply, std::string_view name);

}  // namespace net
