#include "net/ftp_account.h"

#include <cctype>

#include "host/settings.h"

namespace net {
namespace {

bool is_host_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_';
}

// "host" or "host:port" up to the path; the port in `port` when given.
bool parse_authority(std::string_view text, std::string& host, std::optional<int>& port) {
  auto colon = text.find(':');
  std::string_view name = text.substr(0, colon);
  if (name.empty()) return false;
  for (char c : name)
    if (!is_host_char(c)) return false;
  host = std::string(name);
  port.reset();
  if (colon != std::string_view::npos) {
    std::string_view digits = text.substr(colon + 1);
    if (digits.empty() || digits.size() > 5) return false;
    int value = 0;
    for (char c : digits) {
      if (!std::isdigit(static_cast<unsigned char>(c))) return false;
      value = value * 10 + (c - '0');
    }
    if (value == 0 || value > 65535) return false;
    port = value;
  }
  return true;
}

void percent_encode(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
}

}  // namespace

FtpOptions FtpOptions::from(const host::Settings& settings) {
  FtpOptions options;
  if (auto v = settings.integer("net.connect_timeout_seconds"); v && *v > 0)
    options.connect_timeout = std::chrono::seconds(*v);
  if (auto v = settings.integer("net.stall_timeout_seconds"); v && *v > 0)
    options.stall_timeout = std::chrono::seconds(*v);
  return options;
}

std::optional<FtpUrl> parse_ftp_url(std::string_view url, int default_port) {
  constexpr std::string_view kScheme = "ftp://";
  if (url.size() < kScheme.size()) return std::nullopt;
  for (std::size_t i = 0; i < kScheme.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(url[i])) != kScheme[i]) return std::nullopt;
  std::string_view rest = url.substr(kScheme.size());

  // From the right: the last "@" whose remainder up to the next "/" reads as a host.
  for (auto at = rest.rfind('@'); at != std::string_view::npos;
       at = at == 0 ? std::string_view::npos : rest.rfind('@', at - 1)) {
    std::string_view after = rest.substr(at + 1);
    auto slash = after.find('/');
    FtpUrl parsed;
    std::optional<int> port;
    if (!parse_authority(after.substr(0, slash), parsed.account.host, port)) continue;
    std::string_view userinfo = rest.substr(0, at);
    auto colon = userinfo.find(':');
    parsed.account.user = std::string(userinfo.substr(0, colon));
    parsed.account.password = host::Secret(
        colon == std::string_view::npos ? std::string() : std::string(userinfo.substr(colon + 1)));
    parsed.account.port = port.value_or(default_port);
    parsed.path =
        slash == std::string_view::npos ? std::string("/") : std::string(after.substr(slash));
    return parsed;
  }
  // No account in the address.
  FtpUrl parsed;
  auto slash = rest.find('/');
  std::optional<int> port;
  if (!parse_authority(rest.substr(0, slash), parsed.account.host, port)) return std::nullopt;
  parsed.account.port = port.value_or(default_port);
  parsed.path =
      slash == std::string_view::npos ? std::string("/") : std::string(rest.substr(slash));
  return parsed;
}

std::string ftp_url(const FtpAccount& account, std::string_view path, bool absolute) {
  std::string out = "ftp://" + account.host + ":" + std::to_string(account.port);
  if (absolute && !path.empty() && path.front() == '/') {
    out += "/%2F";
    percent_encode(out, path.substr(1));
  } else {
    if (path.empty() || path.front() != '/') out += '/';
    percent_encode(out, path);
  }
  return out;
}

}  // namespace net
