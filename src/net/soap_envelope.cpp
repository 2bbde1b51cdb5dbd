#include "net/soap_envelope.h"

#include <sstream>

#include <pugixml.hpp>

#include "net/error.h"

namespace net {
namespace {

constexpr const char* kEnvelopeNs = "http://schemas.xmlsoap.org/soap/envelope/";

std::string_view local_name(std::string_view name) {
  auto colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

pugi::xml_node first_element(const pugi::xml_node& parent) {
  for (auto c : parent.children())
    if (c.type() == pugi::node_element) return c;
  return {};
}

pugi::xml_node child(const pugi::xml_node& parent, std::string_view name) {
  for (auto c : parent.children())
    if (c.type() == pugi::node_element && local_name(c.name()) == name) return c;
  return {};
}

// Every text below a node, in document order.
std::string inner_text(const pugi::xml_node& node) {
  std::string out;
  for (auto n : node.children()) {
    if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata)
      out += n.value();
    else if (n.type() == pugi::node_element)
      out += inner_text(n);
  }
  return out;
}

// An element of the request under `parent`: prefixed and declared when it has a namespace
// (the prefix of `parent` when it is the same namespace), plain when it is unqualified.
pugi::xml_node append_element(pugi::xml_node parent, const SoapElement& element,
                              std::string_view parent_ns, int& prefixes) {
  if (element.ns.empty()) return parent.append_child(element.name.c_str());
  if (element.ns == parent_ns) {
    std::string_view parent_name = parent.name();
    return parent.append_child(
        (std::string(parent_name.substr(0, parent_name.find(':'))) + ":" + element.name).c_str());
  }
  std::string prefix = "m" + (prefixes++ ? std::to_string(prefixes) : std::string());
  auto node = parent.append_child((prefix + ":" + element.name).c_str());
  node.append_attribute(("xmlns:" + prefix).c_str()) = element.ns.c_str();
  return node;
}

// The body of a SOAP envelope. Throws net::Error for a text that is no SOAP envelope.
pugi::xml_node envelope_body(pugi::xml_document& doc, std::string_view envelope_text) {
  if (!doc.load_buffer(envelope_text.data(), envelope_text.size()))
    throw Error(kExtendedError, "the service's reply is not XML");
  auto envelope = doc.document_element();
  if (local_name(envelope.name()) != "Envelope")
    throw Error(kExtendedError, "the service's reply is no SOAP envelope");
  auto body = child(envelope, "Body");
  if (!body) throw Error(kExtendedError, "the service's reply has no body");
  return body;
}

SoapFault fault_of(const pugi::xml_node& fault) {
  std::string text = inner_text(child(fault, "faultstring"));
  return SoapFault(inner_text(child(fault, "faultcode")), text.empty() ? "SOAP fault" : text);
}

}  // namespace

std::string soap_request(const SoapOperation& operation, const std::vector<std::string>& args) {
  using Style = SoapOperation::Style;
  pugi::xml_document doc;
  auto decl = doc.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  decl.append_attribute("encoding") = "UTF-8";
  auto envelope = doc.append_child("SOAP-ENV:Envelope");
  envelope.append_attribute("xmlns:SOAP-ENV") = kEnvelopeNs;
  envelope.append_attribute("xmlns:xsd") = "http://www.w3.org/2001/XMLSchema";
  envelope.append_attribute("xmlns:xsi") = "http://www.w3.org/2001/XMLSchema-instance";
  if (operation.style == Style::rpc)
    envelope.append_attribute("SOAP-ENV:encodingStyle") =
        "http://schemas.xmlsoap.org/soap/encoding/";
  auto body = envelope.append_child("SOAP-ENV:Body");
  int prefixes = 0;
  pugi::xml_node parent = body;
  std::string parent_ns = kEnvelopeNs;
  if (operation.style != Style::bare) {
    parent = append_element(body, operation.call, kEnvelopeNs, prefixes);
    parent_ns = operation.call.ns;
  }
  for (std::size_t i = 0; i < args.size(); ++i) {
    // Arguments beyond the declared ones go as the platform's client sends them.
    SoapElement element = i < operation.parts.size()
                              ? operation.parts[i]
                              : SoapElement{"arg" + std::to_string(i + 1),
                                            operation.style == Style::wrapped ? parent_ns : ""};
    auto part = append_element(parent, element, parent_ns, prefixes);
    if (operation.style == Style::rpc) part.append_attribute("xsi:type") = "xsd:string";
    part.text().set(args[i].c_str());
  }
  std::ostringstream out;
  doc.save(out, "", pugi::format_raw, pugi::encoding_utf8);
  return out.str();
}

std::string soap_reply_text(std::string_view envelope_text) {
  pugi::xml_document doc;
  auto body = envelope_body(doc, envelope_text);
  if (auto fault = child(body, "Fault")) throw fault_of(fault);
  auto response = first_element(body);
  if (!response) throw Error(kExtendedError, "the service's reply is empty");
  auto part = first_element(response);
  return inner_text(part ? part : response);
}

std::optional<SoapFault> soap_fault(std::string_view envelope_text) {
  pugi::xml_document doc;
  try {
    if (auto fault = child(envelope_body(doc, envelope_text), "Fault")) return fault_of(fault);
  } catch (const Error&) {
  }
  return std::nullopt;
}

}  // namespace net
