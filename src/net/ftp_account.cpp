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

constexpr char kHex[] = "0123456789ABCDEF";

void escape(std::string& out, unsigned char c) {
  out += '%';
  out += kHex[c >> 4];
  out += kHex[c & 15];
}

void percent_encode(std::string& out, std::string_view text) {
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~')
      out += static_cast<char>(c);
    else
      escape(out, c);
  }
}

// Only what would change how parse_ftp_url splits the address, so plain names stay readable.
std::string encode_reserved(std::string_view text, std::string_view reserved) {
  std::string out;
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7f || reserved.find(static_cast<char>(c)) != std::string_view::npos)
      escape(out, c);
    else
      out += static_cast<char>(c);
  }
  return out;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

std::optional<std::string> percent_decode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (i + 2 >= text.size()) return std::nullopt;
    int high = hex_value(text[i + 1]), low = hex_value(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

// The host, port and path after an account's "@" (or after the scheme).
std::optional<FtpUrl> read_location(std::string_view text, int default_port) {
  auto slash = text.find('/');
  FtpUrl parsed;
  std::optional<int> port;
  if (!parse_authority(text.substr(0, slash), parsed.account.host, port)) return std::nullopt;
  parsed.account.port = port.value_or(default_port);
  auto path =
      percent_decode(slash == std::string_view::npos ? std::string_view("/") : text.substr(slash));
  if (!path) return std::nullopt;
  parsed.path = std::move(*path);
  return parsed;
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

  // Every "@" whose remainder reads as a location could end the account, and an address
  // without one could have none: exactly one reading may stand.
  std::optional<FtpUrl> found = read_location(rest, default_port);
  std::optional<std::size_t> account_end;
  for (auto at = rest.find('@'); at != std::string_view::npos; at = rest.find('@', at + 1)) {
    auto location = read_location(rest.substr(at + 1), default_port);
    if (!location) continue;
    if (found) return std::nullopt;
    found = std::move(location);
    account_end = at;
  }
  if (!found || !account_end) return found;
  std::string_view userinfo = rest.substr(0, *account_end);
  auto colon = userinfo.find(':');
  found->account.user = std::string(userinfo.substr(0, colon));
  found->account.password = host::Secret(
      colon == std::string_view::npos ? std::string() : std::string(userinfo.substr(colon + 1)));
  return found;
}

std::string ftp_url_path(std::string_view path) {
  return encode_reserved(path, "%@?#");
}

std::string ftp_url_name(std::string_view name) {
  return encode_reserved(name, "%@?#/");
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
