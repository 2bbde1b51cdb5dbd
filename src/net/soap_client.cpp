#include "net/soap_client.h"

#include "net/error.h"
#include "net/soap_envelope.h"

namespace net {

void SoapClient::load(const std::string& wsdl_url) {
  HttpResponse response = http_get(wsdl_url, options_);
  auto operations = read_wsdl(response.body);
  if (operations.empty()) throw Error(kExtendedError, "the service description names no operation");
  operations_ = std::move(operations);
}

std::string SoapClient::call(const std::string& operation,
                             const std::vector<std::string>& args) const {
  const SoapOperation* found = nullptr;
  for (const auto& op : operations_)
    if (op.name == operation) found = &op;
  if (!found) throw Error(kBadName, "the service has no operation " + operation);
  HttpResponse response = http_post(found->endpoint, soap_request(*found, args),
                                    {{"Content-Type", "text/xml; charset=utf-8"},
                                     {"SOAPAction", "\"" + found->soap_action + "\""}},
                                    options_);
  // A 500 is a failure whatever its body says, reported as the fault when it carries one.
  if (response.status == 500) {
    if (auto fault = soap_fault(response.body)) throw *fault;
    throw Error(kExtendedError,
                "the service at " + redact_url(found->endpoint) + " answered HTTP 500");
  }
  return soap_reply_text(response.body);
}

}  // namespace net
