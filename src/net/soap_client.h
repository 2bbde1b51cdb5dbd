#pragma once
// A SOAP 1.1 client driven by one WSDL: load the description, then call an operation by name
// with text arguments and receive the text of the reply.
#include <string>
#include <vector>

#include "net/http.h"
#include "net/wsdl.h"

namespace net {

class SoapClient {
 public:
  explicit SoapClient(HttpOptions options) : options_(options) {}

  // Fetches and reads the description. Throws net::Error.
  void load(const std::string& wsdl_url);
  bool loaded() const { return !operations_.empty(); }

  // Throws net::Error when the operation is unknown or the call fails, net::SoapFault when
  // the service answers with a fault.
  std::string call(const std::string& operation, const std::vector<std::string>& args) const;

 private:
  HttpOptions options_;
  std::vector<SoapOperation> operations_;
};

}  // namespace net
