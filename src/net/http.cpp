#include "net/http.h"

#include <algorithm>

#include "host/settings.h"
#include "net/curl_easy.h"

namespace net {
namespace {

// What the body callback knows of the answer; it stops the transfer (returns 0) as soon as
// the status or the size says the body is of no use.
struct Reception {
  CURL* curl = nullptr;
  std::string body;
  std::size_t limit = 0;
  bool faults_wanted = false;
  long status = 0;
  std::size_t allowed = 0;  // set by the first piece of the body
  bool started = false;
  bool refused_status = false;
  bool too_large = false;
};

std::size_t allowed_body(const Reception& r) {
  if (r.status >= 200 && r.status < 300) return r.limit;
  if (r.faults_wanted && r.status == 500) return std::min(r.limit, kFaultReplyLimit);
  return 0;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& r = *static_cast<Reception*>(user);
  const std::size_t n = size * count;
  if (!r.started) {
    r.started = true;
    curl_easy_getinfo(r.curl, CURLINFO_RESPONSE_CODE, &r.status);
    r.allowed = allowed_body(r);
    if (r.allowed == 0) {
      r.refused_status = true;
      return 0;
    }
    curl_off_t announced = -1;
    if (curl_easy_getinfo(r.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) == CURLE_OK &&
        announced > 0 && static_cast<std::uint64_t>(announced) > r.allowed) {
      r.too_large = true;
      return 0;
    }
  }
  if (n > r.allowed - r.body.size()) {
    r.too_large = true;
    return 0;
  }
  r.body.append(data, n);
  return n;
}

Error status_error(const std::string& url, long status) {
  return Error(kExtendedError, redact_url(url) + " answered HTTP " + std::to_string(status));
}

HttpResponse run(CurlEasy& curl, const std::string& url, const HttpOptions& options,
                 bool faults_wanted) {
  Reception r;
  r.curl = curl.get();
  r.limit = options.reply_limit;
  r.faults_wanted = faults_wanted;
  curl.set(CURLOPT_URL, url.c_str());
  curl.set(CURLOPT_PROTOCOLS_STR, "http,https");
  curl.set(CURLOPT_CONNECTTIMEOUT, static_cast<long>(options.connect_timeout.count()));
  curl.set(CURLOPT_TIMEOUT, static_cast<long>(options.timeout.count()));
  curl.set(CURLOPT_WRITEFUNCTION, &on_body);
  curl.set(CURLOPT_WRITEDATA, static_cast<void*>(&r));
  CURLcode code = curl.perform();
  if (r.refused_status || (r.too_large && r.status == 500)) throw status_error(url, r.status);
  if (r.too_large)
    throw Error(kExtendedError, "the reply from " + redact_url(url) + " exceeds " +
                                    std::to_string(r.allowed) + " bytes");
  if (code != CURLE_OK)
    throw transfer_error(code, "no answer from " + redact_url(url), curl.error_text(code));
  if (!r.started) {  // no body: the status alone decides
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &r.status);
    if (allowed_body(r) == 0) throw status_error(url, r.status);
  }
  return {r.status, std::move(r.body)};
}

}  // namespace

HttpOptions HttpOptions::from(const host::Settings& settings) {
  HttpOptions options;
  if (auto v = settings.integer("net.web_connect_timeout_seconds"); v && *v > 0)
    options.connect_timeout = std::chrono::seconds(*v);
  if (auto v = settings.integer("net.web_timeout_seconds"); v && *v > 0)
    options.timeout = std::chrono::seconds(*v);
  if (auto v = settings.integer("net.web_reply_limit_bytes"); v && *v > 0)
    options.reply_limit = static_cast<std::size_t>(*v);
  return options;
}

HttpResponse http_get(const std::string& url, const HttpOptions& options) {
  CurlEasy curl;
  return run(curl, url, options, false);
}

HttpResponse http_post(const std::string& url, const std::string& body,
                       const std::vector<std::pair<std::string, std::string>>& headers,
                       const HttpOptions& options) {
  CurlEasy curl;
  CurlList header_list;
  for (const auto& [name, value] : headers) header_list.append(name + ": " + value);
  header_list.append("Expect:");
  curl.set(CURLOPT_HTTPHEADER, header_list.get());
  curl.set(CURLOPT_POSTFIELDS, body.c_str());
  curl.set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  return run(curl, url, options, true);
}

std::string redact_url(const std::string& url) {
  auto scheme = url.find("://");
  std::size_t start = scheme == std::string::npos ? 0 : scheme + 3;
  auto end = url.find('/', start);
  auto at = url.rfind('@', end == std::string::npos ? std::string::npos : end);
  if (at == std::string::npos || at < start) return url;
  return url.substr(0, start) + url.substr(at + 1);
}

}  // namespace net
