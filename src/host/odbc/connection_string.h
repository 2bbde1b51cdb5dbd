#pragma once
// ODBC connection strings: quoting of values and the route to the local database server.
// On Windows "SERVER=localhost" reaches the server of the machine; here the host settings name
// that server's socket and port ([mysql] socket, port) and the route adds them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace host {
class Settings;
}

namespace host::odbc {

struct LocalServer {
  std::string socket;                // native path of the server's socket; empty = driver default
  std::optional<std::int64_t> port;  // TCP port; empty = driver default
};

// [mysql] socket and port of the host settings.
LocalServer local_server(const Settings& settings);

// A value in braces, so that ';', '=', '{', blanks or '}' inside it (doubled) stay part of it.
std::string quote_value(std::string_view value);

// KEY=value pairs of a connection string in order, keys and values trimmed, braces removed.
std::vector<std::pair<std::string, std::string>> parse_connection_string(std::string_view text);

// Adds SOCKET and PORT of the local server when SERVER names this machine and the string does
// not name them itself.
std::string route_to_local_server(std::string_view connection_string, const LocalServer& server);

}  // namespace host::odbc
