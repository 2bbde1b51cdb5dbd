#pragma once
// Whole-file FTP transfers over libcurl in passive mode. Each call is one transfer on its own
// connection; progress is reported on the caller's thread.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "net/ftp_account.h"

namespace net {

// Bytes moved so far and the file's size (0 while unknown).
using TransferProgress = std::function<void(std::uint64_t so_far, std::uint64_t total)>;

// Fetches `remote_path` (a URL path: "/ftp/upload/x.zip") into the native file `local_path`,
// replacing a file of that name only once the whole file has arrived. Throws net::Error.
void ftp_download(const FtpAccount& account, std::string_view remote_path,
                  const std::string& local_path, const TransferProgress& progress,
                  const FtpOptions& options);

// Sends the native file `local_path` to `remote_path`. Throws net::Error.
void ftp_upload(const std::string& local_path, const FtpAccount& account,
                std::string_view remote_path, const TransferProgress& progress,
                const FtpOptions& options);

}  // namespace net
