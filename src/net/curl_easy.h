#pragma once
// One libcurl easy handle with its error buffer. Options that fail to set throw net::Error;
// reset() clears the options but keeps the handle's live connections.
#include <curl/curl.h>

#include <array>
#include <memory>
#include <string>

#include "net/error.h"

namespace net {

class CurlEasy {
 public:
  CurlEasy();
  CurlEasy(const CurlEasy&) = delete;
  CurlEasy& operator=(const CurlEasy&) = delete;

  template <class T>
  void set(CURLoption option, T value) {
    if (curl_easy_setopt(handle_.get(), option, value) != CURLE_OK)
      throw Error(kBadName, "libcurl refused an option");
  }

  // Runs the transfer; the code and error_text() tell how it went.
  CURLcode perform();
  // The error buffer's text, else libcurl's text for the code.
  std::string error_text(CURLcode code) const;
  void reset();
  CURL* get() const { return handle_.get(); }

 private:
  struct Deleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
  };
  std::unique_ptr<CURL, Deleter> handle_;
  std::array<char, CURL_ERROR_SIZE> error_{};
};

// A libcurl string list (commands, headers).
class CurlList {
 public:
  void append(const std::string& item);
  curl_slist* get() const { return list_.get(); }

 private:
  struct Deleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
  };
  std::unique_ptr<curl_slist, Deleter> list_;
};

// The platform-style error for a failed transfer: the number of the nearest Internet error and
// a short text (libcurl's detail when it has one). `what` names the operation.
Error transfer_error(CURLcode code, const std::string& what, const std::string& detail);

}  // namespace net
