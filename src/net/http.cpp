#include "net/http.h"

#include "host/settings.h"
#include "net/curl_easy.h"

namespace net {
namespace {

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

HttpResponse run(CurlEasy& curl, const std::string& url, const HttpOptions& options) {
  HttpResponse response;
  curl.set(CURLOPT_URL, url.c_str());
  curl.set(CURLOPT_PROTOCOLS_STR, "http,https");
  curl.set(CURLOPT_CONNECTTIMEOUT, static_cast<long>(options.connect_timeout.count()));
  curl.set(CURLOPT_TIMEOUT, static_cast<long>(options.timeout.count()));
  curl.set(CURLOPT_WRITEFUNCTION, &on_body);
  curl.set(CURLOPT_WRITEDATA, static_cast<void*>(&response.body));
  CURLcode code = curl.perform();
  if (code != CURLE_OK)
    throw transfer_error(code, "no answer from " + redact_url(url), curl.error_text(code));
  curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &response.status);
  return response;
}

}  // namespace

HttpOptions HttpOptions::from(const host::Settings& settings) {
  HttpOptions options;
  if (auto v = settings.integer("net.web_connect_timeout_seconds"); v && *v > 0)
    options.connect_timeout = std::chrono::seconds(*v);
  if (auto v = settings.integer("net.web_timeout_seconds"); v && *v > 0)
    options.timeout = std::chrono::seconds(*v);
  return options;
}

HttpResponse http_get(const std::string& url, const HttpOptions& options) {
  CurlEasy curl;
  return run(curl, url, options);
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
  return run(curl, url, options);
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
