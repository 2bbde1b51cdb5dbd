#pragma once
// What a SOAP 1.1 call needs from a WSDL document: the endpoint, the soapAction, the style of
// the body and the elements that carry the arguments, each with its namespace as the schema
// gives it (elementFormDefault and form decide whether a wrapper's children are qualified).
#include <string>
#include <string_view>
#include <vector>

namespace net {

// An element of a request body: its local name and its namespace, empty when unqualified.
struct SoapElement {
  std::string name;
  std::string ns;
  bool operator==(const SoapElement&) const = default;
};

struct SoapOperation {
  enum class Style {
    rpc,      // the call element named after the operation, one unqualified child per part
    wrapped,  // document/literal: one element of a complex type whose children are arguments
    bare,     // document/literal: each argument is the text of one body element
  };
  std::string name;
  std::string endpoint;
  std::string soap_action;
  Style style = Style::rpc;
  SoapElement call;                // rpc and wrapped: the element the arguments go into
  std::vector<SoapElement> parts;  // the arguments' elements, in order
};

// Reads every operation of the first SOAP 1.1 port of the document. Throws net::Error when
// the text is no WSDL or has no SOAP port. WSDL and schema names match by local name; the
// namespaces of elements come from the schema.
std::vector<SoapOperation> read_wsdl(std::string_view text);

}  // namespace net
