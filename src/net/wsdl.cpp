#include "net/wsdl.h"

#include <pugixml.hpp>

#include "net/error.h"

namespace net {
namespace {

std::string_view local_name(std::string_view name) {
  auto colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

bool is(const pugi::xml_node& node, std::string_view name) {
  return local_name(node.name()) == name;
}

pugi::xml_node child(const pugi::xml_node& parent, std::string_view name) {
  for (auto c : parent.children())
    if (is(c, name)) return c;
  return {};
}

pugi::xml_node child_named(const pugi::xml_node& parent, std::string_view kind,
                           std::string_view name) {
  for (auto c : parent.children())
    if (is(c, kind) && local_name(c.attribute("name").value()) == name) return c;
  return {};
}

// The SOAP 1.1 binding extension of a node ("soap:binding", "soap:operation", "soap:body").
pugi::xml_node soap_child(const pugi::xml_node& parent, std::string_view name) {
  for (auto c : parent.children()) {
    std::string_view full = c.name();
    if (local_name(full) != name || full.find(':') == std::string_view::npos) continue;
    std::string prefix(full.substr(0, full.find(':')));
    // Skip SOAP 1.2 extensions, whatever their prefix.
    for (auto n = c; n; n = n.parent()) {
      auto uri = n.attribute(("xmlns:" + prefix).c_str());
      if (uri) {
        if (std::string_view(uri.value()) == "http://schemas.xmlsoap.org/wsdl/soap/") return c;
        break;
      }
    }
  }
  return {};
}

// Names of the elements of a schema element's sequence (document style, wrapped).
std::vector<std::string> wrapped_fields(const pugi::xml_node& definitions, std::string_view element,
                                        std::string& ns) {
  std::vector<std::string> fields;
  auto types = child(definitions, "types");
  for (auto schema : types.children()) {
    if (!is(schema, "schema")) continue;
    auto declared = child_named(schema, "element", element);
    if (!declared) continue;
    ns = schema.attribute("targetNamespace").as_string(ns.c_str());
    auto sequence = child(child(declared, "complexType"), "sequence");
    for (auto field : sequence.children())
      if (is(field, "element")) fields.emplace_back(field.attribute("name").value());
    break;
  }
  return fields;
}

}  // namespace

std::vector<SoapOperation> read_wsdl(std::string_view text) {
  pugi::xml_document doc;
  if (!doc.load_buffer(text.data(), text.size()) || !is(doc.document_element(), "definitions"))
    throw Error(kExtendedError, "the service description is not a WSDL document");
  auto definitions = doc.document_element();
  std::string target_ns = definitions.attribute("targetNamespace").value();

  pugi::xml_node port, binding;
  for (auto service : definitions.children()) {
    if (!is(service, "service")) continue;
    for (auto p : service.children()) {
      if (!is(p, "port") || !soap_child(p, "address")) continue;
      binding = child_named(definitions, "binding", local_name(p.attribute("binding").value()));
      if (binding) {
        port = p;
        break;
      }
    }
    if (port) break;
  }
  if (!port) throw Error(kExtendedError, "the service description has no SOAP port");

  std::string endpoint = soap_child(port, "address").attribute("location").value();
  std::string default_style =
      soap_child(binding, "binding").attribute("style").as_string("document");
  auto port_type =
      child_named(definitions, "portType", local_name(binding.attribute("type").value()));

  std::vector<SoapOperation> operations;
  for (auto op : binding.children()) {
    if (!is(op, "operation")) continue;
    SoapOperation out;
    out.name = op.attribute("name").value();
    out.endpoint = endpoint;
    auto soap_op = soap_child(op, "operation");
    out.soap_action = soap_op.attribute("soapAction").value();
    out.rpc =
        std::string_view(soap_op.attribute("style").as_string(default_style.c_str())) == "rpc";
    auto body = soap_child(child(op, "input"), "body");
    out.ns = body.attribute("namespace").as_string(target_ns.c_str());

    auto abstract = child_named(port_type, "operation", out.name);
    auto message = child_named(definitions, "message",
                               local_name(child(abstract, "input").attribute("message").value()));
    for (auto part : message.children()) {
      if (!is(part, "part")) continue;
      if (!out.rpc && part.attribute("element")) {
        out.element = std::string(local_name(part.attribute("element").value()));
        out.ns = target_ns;  // unless the element's schema names its own
        out.parts = wrapped_fields(definitions, out.element, out.ns);
        break;
      }
      out.parts.emplace_back(part.attribute("name").value());
    }
    if (out.element.empty()) out.element = out.name;
    operations.push_back(std::move(out));
  }
  return operations;
}

}  // namespace net
