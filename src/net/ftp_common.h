#pragma once
// Options and callbacks shared by the whole-file transfers and the session client.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <exception>

#include "net/curl_easy.h"
#include "net/ftp_account.h"
#include "net/ftp_transfer.h"
#include "net/local_file.h"

namespace net::detail {

// Passive mode, the account apart from the URL, binary transfers, the time limits.
void set_ftp_options(CurlEasy& curl, const FtpAccount& account, const FtpOptions& options);

// State of one transfer that libcurl's callbacks reach through their user pointer. A failure
// inside a callback is kept and rethrown after the transfer, never thrown through libcurl.
struct TransferState {
  PendingFile* sink = nullptr;
  SourceFile* source = nullptr;
  const TransferProgress* progress = nullptr;
  bool upload = false;
  std::uint64_t last_reported = UINT64_MAX;
  std::exception_ptr failure;
  // A transfer whose byte count has not moved for `stall_timeout` is abandoned, counted from
  // the last byte moved (libcurl's own low-speed check averages over the burst before a stall).
  std::chrono::steady_clock::duration stall_timeout{};
  std::chrono::steady_clock::time_point last_moved{};
  std::uint64_t moved = 0;
};

// Installs the write (download) or read (upload) and progress callbacks for `state`, and
// starts its stall clock.
void bind_transfer(CurlEasy& curl, TransferState& state, const FtpOptions& options);
// Runs the transfer; throws the kept failure or a transfer_error naming `what`.
void run_transfer(CurlEasy& curl, TransferState& state, const char* what);

}  // namespace net::detail
