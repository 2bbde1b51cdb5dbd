#pragma once
// An FTP session over one libcurl handle whose control connection stays open between
// operations. The session keeps its own current folder: every remote name is made absolute
// against it before it reaches the server, so no operation depends on the server's idea of it.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "net/ftp_account.h"
#include "net/ftp_transfer.h"

namespace net {

class CurlEasy;

class FtpSession {
 public:
  // Connects and logs in; throws net::Error (kCannotConnect, kLoginFailure, kTimeout).
  FtpSession(FtpAccount account, FtpOptions options);
  FtpSession(const FtpSession&) = delete;
  FtpSession& operator=(const FtpSession&) = delete;
  ~FtpSession();

  // Absolute, always ending in "/".
  const std::string& current_folder() const { return current_; }
  // Enters a folder (absolute or relative to the current one); false, and the current folder
  // unchanged, when the server has no such folder.
  bool set_current_folder(std::string_view folder);

  // Sends a local file. The count of bytes the server took is kept also when the transfer
  // fails halfway: `sent` is written before any throw.
  void put(const std::string& local_path, std::string_view remote, std::uint64_t& sent);
  // Fetches a remote file into a local one (whole or not at all). With `replace` false an
  // existing local file is kept and net::Error(kFileExists) thrown.
  void get(std::string_view remote, const std::string& local_path, bool replace);
  void remove_file(std::string_view remote);
  void make_folder(std::string_view remote);
  void remove_folder(std::string_view remote);

  // The absolute server path of a remote name. Throws net::Error(kBadName) for a name that
  // would smuggle a second command (CR, LF or NUL).
  std::string absolute(std::string_view remote) const;

 private:
  void command(const std::string& verb, std::string_view remote, const char* what);
  void prepare(const std::string& url);

  FtpAccount account_;
  FtpOptions options_;
  std::unique_ptr<CurlEasy> curl_;
  std::string current_ = "/";
};

}  // namespace net
