#include "net/ftp_common.h"

namespace net::detail {
namespace {

constexpr long kBufferSize = 512L * 1024L;

std::size_t on_write(char* data, std::size_t size, std::size_t count, void* user) {
  auto& state = *static_cast<TransferState*>(user);
  try {
    state.sink->write(data, size * count);
    return size * count;
  } catch (...) {
    state.failure = std::current_exception();
    return 0;
  }
}

std::size_t on_read(char* buffer, std::size_t size, std::size_t count, void* user) {
  auto& state = *static_cast<TransferState*>(user);
  try {
    return state.source->read(buffer, size * count);
  } catch (...) {
    state.failure = std::current_exception();
    return CURL_READFUNC_ABORT;
  }
}

int on_progress(void* user, curl_off_t dl_total, curl_off_t dl_now, curl_off_t ul_total,
                curl_off_t ul_now) {
  auto& state = *static_cast<TransferState*>(user);
  auto so_far = static_cast<std::uint64_t>(state.upload ? ul_now : dl_now);
  auto total = static_cast<std::uint64_t>(state.upload ? ul_total : dl_total);
  auto now = std::chrono::steady_clock::now();
  if (so_far != state.moved) {
    state.moved = so_far;
    state.last_moved = now;
  } else if (now - state.last_moved >= state.stall_timeout) {
    state.failure = std::make_exception_ptr(Error(kTimeout, "the transfer stalled"));
    return 1;
  }
  if (!state.progress || !*state.progress || so_far == state.last_reported) return 0;
  state.last_reported = so_far;
  try {
    (*state.progress)(so_far, total);
    return 0;
  } catch (...) {
    state.failure = std::current_exception();
    return 1;
  }
}

}  // namespace

void set_ftp_options(CurlEasy& curl, const FtpAccount& account, const FtpOptions& options) {
  curl.set(CURLOPT_USERNAME, account.user.c_str());
  curl.set(CURLOPT_PASSWORD, account.password.reveal().c_str());
  curl.set(CURLOPT_FTPPORT, static_cast<const char*>(nullptr));  // passive
  curl.set(CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_SINGLECWD));
  curl.set(CURLOPT_TRANSFERTEXT, 0L);
  curl.set(CURLOPT_CONNECTTIMEOUT, static_cast<long>(options.connect_timeout.count()));
  curl.set(CURLOPT_SERVER_RESPONSE_TIMEOUT, static_cast<long>(options.stall_timeout.count()));
  curl.set(CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl.set(CURLOPT_LOW_SPEED_TIME, static_cast<long>(options.stall_timeout.count()));
  curl.set(CURLOPT_BUFFERSIZE, kBufferSize);
  curl.set(CURLOPT_UPLOAD_BUFFERSIZE, kBufferSize);
  curl.set(CURLOPT_PROTOCOLS_STR, "ftp");
}

void bind_transfer(CurlEasy& curl, TransferState& state, const FtpOptions& options) {
  state.stall_timeout = options.stall_timeout;
  state.last_moved = std::chrono::steady_clock::now();
  state.moved = 0;
  if (state.upload) {
    curl.set(CURLOPT_UPLOAD, 1L);
    curl.set(CURLOPT_READFUNCTION, &on_read);
    curl.set(CURLOPT_READDATA, static_cast<void*>(&state));
    curl.set(CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(state.source->size()));
  } else {
    curl.set(CURLOPT_WRITEFUNCTION, &on_write);
    curl.set(CURLOPT_WRITEDATA, static_cast<void*>(&state));
  }
  curl.set(CURLOPT_NOPROGRESS, 0L);
  curl.set(CURLOPT_XFERINFOFUNCTION, &on_progress);
  curl.set(CURLOPT_XFERINFODATA, static_cast<void*>(&state));
}

void run_transfer(CurlEasy& curl, TransferState& state, const char* what) {
  CURLcode code = curl.perform();
  if (state.failure) std::rethrow_exception(state.failure);
  if (code != CURLE_OK) throw transfer_error(code, what, curl.error_text(code));
}

}  // namespace net::detail
