#include "net/curl_easy.h"

namespace net {

CurlEasy::CurlEasy() : handle_(curl_easy_init()) {
  if (!handle_) throw Error(kCannotConnect, "libcurl could not start");
  reset();
}

void CurlEasy::reset() {
  curl_easy_reset(handle_.get());
  error_[0] = '\0';
  set(CURLOPT_ERRORBUFFER, error_.data());
  set(CURLOPT_NOSIGNAL, 1L);
  set(CURLOPT_PROXY, "");  // direct connections only, whatever the environment says
}

CURLcode CurlEasy::perform() {
  error_[0] = '\0';
  return curl_easy_perform(handle_.get());
}

std::string CurlEasy::error_text(CURLcode code) const {
  return error_[0] ? std::string(error_.data()) : std::string(curl_easy_strerror(code));
}

void CurlList::append(const std::string& item) {
  curl_slist* grown = curl_slist_append(list_.get(), item.c_str());
  if (!grown) throw Error(kBadName, "out of memory");
  list_.release();
  list_.reset(grown);
}

Error transfer_error(CURLcode code, const std::string& what, const std::string& detail) {
  int number = kExtendedError;
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
      number = kTimeout;
      break;
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_FTP_CANT_GET_HOST:
    case CURLE_FTP_ACCEPT_FAILED:
    case CURLE_FTP_WEIRD_PASV_REPLY:
    case CURLE_FTP_WEIRD_227_FORMAT:
      number = kCannotConnect;
      break;
    case CURLE_LOGIN_DENIED:
      number = kLoginFailure;
      break;
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_WEIRD_SERVER_REPLY:
      number = kConnectionAborted;
      break;
    case CURLE_WRITE_ERROR:
    case CURLE_READ_ERROR:
      number = kLocalFile;
      break;
    case CURLE_URL_MALFORMAT:
      number = kBadName;
      break;
    default:
      break;
  }
  return Error(number, what + ": " + detail);
}

}  // namespace net
