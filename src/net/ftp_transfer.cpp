#include "net/ftp_transfer.h"

#include "net/ftp_common.h"

namespace net {

void ftp_download(const FtpAccount& account, std::string_view remote_path,
                  const std::string& local_path, const TransferProgress& progress,
                  const FtpOptions& options) {
  CurlEasy curl;
  detail::set_ftp_options(curl, account, options);
  std::string url = ftp_url(account, remote_path);
  curl.set(CURLOPT_URL, url.c_str());
  PendingFile file(local_path);
  detail::TransferState state;
  state.sink = &file;
  state.progress = &progress;
  detail::bind_transfer(curl, state, options);
  detail::run_transfer(curl, state, "download failed");
  file.commit(true);
}

void ftp_upload(const std::string& local_path, const FtpAccount& account,
                std::string_view remote_path, const TransferProgress& progress,
                const FtpOptions& options) {
  SourceFile file(local_path);
  CurlEasy curl;
  detail::set_ftp_options(curl, account, options);
  std::string url = ftp_url(account, remote_path);
  curl.set(CURLOPT_URL, url.c_str());
  detail::TransferState state;
  state.source = &file;
  state.upload = true;
  state.progress = &progress;
  detail::bind_transfer(curl, state, options);
  detail::run_transfer(curl, state, "upload failed");
}

}  // namespace net
