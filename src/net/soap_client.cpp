#include "net/soap_client.h"

#include "net/error.h"
#include "net/soap_envelope.h"

namespace net {

void SoapClient::load(const std::string& wsdl_url) {
  HttpResponse response = http_get(wsdl_url, options_);
  if (response.status != 200)
    throw Error(kExtendedError, "the service description at " + redact_url(wsdl_url) +
                                    " could not be loaded (HTTP " +
                                    std::to_string(response.status) + ")");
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
  if (response.status != 200 && response.status != 500)
    throw Error(kExtendedError, "the service answered HTTP " + std::to_string(response.status));
  return soap_reply_text(response.body);
}

}  // namespace net
