#pragma once
// Plain HTTP requests over libcurl for the web-service client. A reply is read only while its
// status is one the caller can use and its body stays within a limit, so neither an error
// page nor an endless answer is waited for or held in memory.
#include <chrono>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace host {
class Settings;
}

namespace net {

struct HttpOptions {
  std::chrono::seconds connect_timeout{15};
  std::chrono::seconds timeout{60};           // the whole request
  std::size_t reply_limit = 4 * 1024 * 1024;  // bytes of one reply's body

  // [net] web_connect_timeout_seconds, web_timeout_seconds and web_reply_limit_bytes of the
  // tool's settings.
  static HttpOptions from(const host::Settings& settings);
};

// The body of a 500 that is read for a SOAP fault: a fault is short.
inline constexpr std::size_t kFaultReplyLimit = 64 * 1024;

struct HttpResponse {
  long status = 0;
  std::string body;
};

// Throws net::Error when no usable answer arrives: connection refused or dropped, time-out, a
// status other than 2xx (as soon as it arrives), a body over the limit (as soon as it passes
// it). The messages name the address without its account.
HttpResponse http_get(const std::string& url, const HttpOptions& options);
// As http_get, except that a 500 is answered too, with its body up to kFaultReplyLimit, so the
// caller can read a SOAP fault from it.
HttpResponse http_post(const std::string& url, const std::string& body,
                       const std::vector<std::pair<std::string, std::string>>& headers,
                       const HttpOptions& options);

// The URL with any "user:password@" taken out, for messages.
std::string redact_url(const std::string& url);

}  // namespace net
