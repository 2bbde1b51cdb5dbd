#pragma once
// What a SOAP 1.1 call needs from a WSDL document: the endpoint, the soapAction, the
// namespace and style of the body, and the names of the input parts in order.
#include <string>
#include <string_view>
#include <vector>

namespace net {

struct SoapOperation {
  std::string name;
  std::string endpoint;
  std::string soap_action;
  std::string ns;                  // namespace of the call element
  bool rpc = true;                 // "rpc" style; false: "document" (wrapped)
  std::string element;             // document style: the call element's name
  std::vector<std::string> parts;  // argument names, in order
};

// Reads every operation of the first SOAP 1.1 port of the document. Throws net::Error when
// the text is no WSDL or has no SOAP port. Prefixes are ignored: names match by local name.
std::vector<SoapOperation> read_wsdl(std::string_view text);

}  // namespace net
