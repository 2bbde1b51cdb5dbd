#pragma once
// SOAP 1.1 envelopes: the request for one call and the reading of its reply.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/error.h"
#include "net/wsdl.h"

namespace net {

// The call element in the operation's namespace with one child per argument, each text
// XML-escaped; arguments beyond the declared parts get the names "argN".
std::string soap_request(const SoapOperation& operation, const std::vector<std::string>& args);

// The text of the reply's first part. Throws net::SoapFault for a fault and net::Error for a
// text that is no SOAP envelope.
std::string soap_reply_text(std::string_view envelope);
// The fault that a text carries; nullopt for anything else (an ordinary reply, no envelope).
std::optional<SoapFault> soap_fault(std::string_view envelope);

}  // namespace net
