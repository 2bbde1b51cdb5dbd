#pragma once
// Where an FTP transfer goes: the server, the account and the time limits. The account is
// always handed to libcurl apart from the URL, so any character of a password works and no
// URL that we build or report ever carries it.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "host/secret.h"

namespace host {
class Settings;
}

namespace net {

struct FtpAccount {
  std::string host;
  int port = 21;
  std::string user;
  host::Secret password;
};

struct FtpOptions {
  std::chrono::seconds connect_timeout{30};
  // A transfer that moves no byte for this long is abandoned.
  std::chrono::seconds stall_timeout{60};

  // [net] connect_timeout_seconds and stall_timeout_seconds of the tool's settings.
  static FtpOptions from(const host::Settings& settings);
};

// An FTP address with the account in it: "FTP://user:password@host[:port]/path".
struct FtpUrl {
  FtpAccount account;
  std::string path;  // from the "/" after the host; "/" when the URL has none
};

// Splits an address with its account. The password ends at the "@" that is followed by a
// host (and a port) and then the path, so "@" and ":" in a password need no escaping; the
// path is percent-decoded. nullopt when it is no such address, or when more than one "@"
// could end the account: a raw "@" in the path could then send the account to another host.
// A URL without a port takes `default_port`.
std::optional<FtpUrl> parse_ftp_url(std::string_view url, int default_port = 21);

// A folder path ("/ftp/upload/rel@v5/") or a file name for an address that parse_ftp_url
// reads back unchanged: "%", "@", "?", "#" and control characters percent-encoded, and in a
// name its "/" too, so that no part of it can become the host, the port or the account.
std::string ftp_url_path(std::string_view path);
std::string ftp_url_name(std::string_view name);

// "ftp://host:port" + the path percent-encoded. An absolute server path ("/ftp/x") is marked
// as such ("/%2Fftp/x") when `absolute` is true; otherwise the path is taken as the URL's.
std::string ftp_url(const FtpAccount& account, std::string_view path, bool absolute = false);

}  // namespace net
