#pragma once
// SOAP 1.1 envelopes: the request for one call and the reading of its reply.
#include <string>
#include <string_view>
#include <vector>

#include "net/wsdl.h"

namespace net {

// The call element in the operation's namespace with one child per argument, each text
// XML-escaped; arguments beyond the declared parts get the names "argN".
std::string soap_request(const SoapOperation& operation, const std::vector<std::string>& args);

// The text of the reply's first part. Throws net::SoapFault for a fault and net::Error for a
// text that is no SOAP envelope.
std::string soap_reply_text(std::string_view envelope);

}  // namespace net
