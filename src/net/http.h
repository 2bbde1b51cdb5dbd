#pragma once
// Plain HTTP requests over libcurl for the web-service client.
#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace host {
class Settings;
}

namespace net {

struct HttpOptions {
  std::chrono::seconds connect_timeout{15};
  std::chrono::seconds timeout{60};  // the whole request

  // [net] web_connect_timeout_seconds and web_timeout_seconds of the tool's settings.
  static HttpOptions from(const host::Settings& settings);
};

struct HttpResponse {
  long status = 0;
  std::string body;
};

// Throws net::Error when no answer arrives (connection refused or dropped, time-out).
HttpResponse http_get(const std::string& url, const HttpOptions& options);
HttpResponse http_post(const std::string& url, const std::string& body,
                       const std::vector<std::pair<std::string, std::string>>& headers,
                       const HttpOptions& options);

// The URL with any "user:password@" taken out, for messages.
std::string redact_url(const std::string& url);

}  // namespace net
