#include "host/odbc/connection_string.h"

#include <algorithm>

#include "host/settings.h"
#include "host/win_path.h"

namespace host::odbc {
namespace {

std::string trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return std::string(text.substr(first, last - first + 1));
}

bool names_this_machine(std::string_view server) {
  return server.empty() || winpath::iequals(server, "localhost") || server == "127.0.0.1" ||
         server == "::1" || server == ".";
}

}  // namespace

LocalServer local_server(const Settings& settings) {
  return {settings.text("mysql.socket").value_or(""), settings.integer("mysql.port")};
}

std::string quote_value(std::string_view value) {
  std::string quoted = "{";
  for (char c : value) {
    quoted += c;
    if (c == '}') quoted += '}';
  }
  return quoted + "}";
}

std::vector<std::pair<std::string, std::string>> parse_connection_string(std::string_view text) {
  std::vector<std::pair<std::string, std::string>> pairs;
  std::size_t at = 0;
  while (at < text.size()) {
    const auto equals = text.find('=', at);
    if (equals == std::string_view::npos) break;
    std::string key = trim(text.substr(at, equals - at));
    std::size_t pos = equals + 1;
    while (pos < text.size() && text[pos] == ' ') ++pos;
    std::string value;
    if (pos < text.size() && text[pos] == '{') {
      for (++pos; pos < text.size(); ++pos) {
        if (text[pos] == '}') {
          if (pos + 1 < text.size() && text[pos + 1] == '}') {
            value += '}';
            ++pos;
            continue;
          }
          ++pos;
          break;
        }
        value += text[pos];
      }
      const auto semicolon = text.find(';', pos);
      at = semicolon == std::string_view::npos ? text.size() : semicolon + 1;
    } else {
      const auto semicolon = text.find(';', pos);
      const auto end = semicolon == std::string_view::npos ? text.size() : semicolon;
      value = trim(text.substr(pos, end - pos));
      at = end + 1;
    }
    if (!key.empty()) pairs.emplace_back(std::move(key), std::move(value));
  }
  return pairs;
}

std::string route_to_local_server(std::string_view connection_string, const LocalServer& server) {
  const auto pairs = parse_connection_string(connection_string);
  const auto find = [&](std::string_view key) {
    return std::find_if(pairs.begin(), pairs.end(),
                        [&](const auto& pair) { return winpath::iequals(pair.first, key); });
  };
  const auto named_server = find("SERVER");
  if (named_server != pairs.end() && !names_this_machine(named_server->second)) {
    return std::string(connection_string);
  }
  std::string routed(connection_string);
  const auto add = [&](std::string_view key, const std::string& value) {
    if (!routed.empty() && routed.back() != ';') routed += ';';
    routed += std::string(key) + "=" + quote_value(value) + ";";
  };
  if (!server.socket.empty() && find("SOCKET") == pairs.end()) add("SOCKET", server.socket);
  if (server.port && find("PORT") == pairs.end()) add("PORT", std::to_string(*server.port));
  return routed;
}

}  // namespace host::odbc
