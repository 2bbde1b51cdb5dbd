#include "net/wsdl.h"

#include <pugixml.hpp>

#include "net/error.h"

namespace net {
namespace {

constexpr std::string_view kSoap11Binding = "http://schemas.xmlsoap.org/wsdl/soap/";

std::string_view local_name(std::string_view name) {
  auto colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

std::string_view prefix_of(std::string_view name) {
  auto colon = name.find(':');
  return colon == std::string_view::npos ? std::string_view() : name.substr(0, colon);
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

// The namespace that a prefix stands for where `node` is ("" for the default namespace).
std::string namespace_of(pugi::xml_node node, std::string_view prefix) {
  const std::string attribute = prefix.empty() ? "xmlns" : "xmlns:" + std::string(prefix);
  for (; node; node = node.parent())
    if (auto uri = node.attribute(attribute.c_str())) return uri.value();
  return {};
}

// The SOAP 1.1 binding extension of a node ("soap:binding", "soap:operation", "soap:body"),
// whatever its prefix; SOAP 1.2 extensions are skipped.
pugi::xml_node soap_child(const pugi::xml_node& parent, std::string_view name) {
  for (auto c : parent.children()) {
    std::string_view full = c.name();
    if (local_name(full) == name && !prefix_of(full).empty() &&
        namespace_of(c, prefix_of(full)) == kSoap11Binding)
      return c;
  }
  return {};
}

// The schemas of the document's types, and the declarations a qualified name refers to.
class Schemas {
 public:
  explicit Schemas(const pugi::xml_node& definitions) {
    for (auto schema : child(definitions, "types").children())
      if (is(schema, "schema")) schemas_.push_back(schema);
  }

  // The global declaration of `kind` ("element", "complexType") that the qualified name in
  // the attribute `reference` of `at` names: in the schema of that namespace, else by its
  // local name in any schema.
  pugi::xml_node global(std::string_view kind, const pugi::xml_node& at,
                        const char* reference) const {
    std::string_view qname = at.attribute(reference).value();
    const std::string ns = namespace_of(at, prefix_of(qname));
    pugi::xml_node fallback;
    for (const auto& schema : schemas_) {
      auto found = child_named(schema, kind, local_name(qname));
      if (!found) continue;
      if (target_namespace(schema) == ns) return found;
      if (!fallback) fallback = found;
    }
    return fallback;
  }

  static std::string target_namespace(const pugi::xml_node& declaration) {
    for (auto n = declaration; n; n = n.parent())
      if (is(n, "schema")) return n.attribute("targetNamespace").value();
    return {};
  }

  // A global element's own name and namespace.
  static SoapElement global_element(const pugi::xml_node& element) {
    return {element.attribute("name").value(), target_namespace(element)};
  }

  // The complex type of an element declaration, inline or named; empty for a simple one.
  pugi::xml_node complex_type_of(const pugi::xml_node& element) const {
    if (auto inline_type = child(element, "complexType")) return inline_type;
    if (element.attribute("type")) return global("complexType", element, "type");
    return {};
  }

  // The elements of a complex type's sequence (or all), each qualified as its schema says.
  std::vector<SoapElement> fields(const pugi::xml_node& type) const {
    std::vector<SoapElement> out;
    auto group = child(type, "sequence");
    if (!group) group = child(type, "all");
    for (auto field : group.children()) {
      if (!is(field, "element")) continue;
      if (field.attribute("ref")) {
        if (auto referenced = global("element", field, "ref"))
          out.push_back(global_element(referenced));
        continue;
      }
      out.push_back({field.attribute("name").value(),
                     qualified(field) ? target_namespace(field) : std::string()});
    }
    return out;
  }

 private:
  // A local element is qualified by its form, else by its schema's elementFormDefault, whose
  // own default is "unqualified".
  static bool qualified(const pugi::xml_node& field) {
    if (auto form = field.attribute("form")) return std::string_view(form.value()) == "qualified";
    for (auto n = field; n; n = n.parent())
      if (is(n, "schema"))
        return std::string_view(n.attribute("elementFormDefault").value()) == "qualified";
    return false;
  }

  std::vector<pugi::xml_node> schemas_;
};

// Document style: one part whose element has a complex type is a wrapper whose children carry
// the arguments; otherwise every part's element carries one argument as its text.
void read_document_parts(const Schemas& schemas, const pugi::xml_node& message,
                         SoapOperation& out) {
  out.style = SoapOperation::Style::bare;
  for (auto part : message.children()) {
    if (!is(part, "part")) continue;
    if (!part.attribute("element")) {  // a typed part: its name, as rpc would send it
      out.parts.push_back({part.attribute("name").value(), {}});
      continue;
    }
    auto element = schemas.global("element", part, "element");
    SoapElement declared =
        element ? Schemas::global_element(element)
                : SoapElement{std::string(local_name(part.attribute("element").value())),
                              namespace_of(part, prefix_of(part.attribute("element").value()))};
    auto type = element ? schemas.complex_type_of(element) : pugi::xml_node();
    if (type && out.parts.empty()) {
      out.style = SoapOperation::Style::wrapped;
      out.call = std::move(declared);
      out.parts = schemas.fields(type);
      return;
    }
    out.parts.push_back(std::move(declared));
  }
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
  const Schemas schemas(definitions);

  std::vector<SoapOperation> operations;
  for (auto op : binding.children()) {
    if (!is(op, "operation")) continue;
    SoapOperation out;
    out.name = op.attribute("name").value();
    out.endpoint = endpoint;
    auto soap_op = soap_child(op, "operation");
    out.soap_action = soap_op.attribute("soapAction").value();
    auto abstract = child_named(port_type, "operation", out.name);
    auto message = child_named(definitions, "message",
                               local_name(child(abstract, "input").attribute("message").value()));
    if (std::string_view(soap_op.attribute("style").as_string(default_style.c_str())) == "rpc") {
      auto body = soap_child(child(op, "input"), "body");
      out.call = {out.name, body.attribute("namespace").as_string(target_ns.c_str())};
      for (auto part : message.children())
        if (is(part, "part")) out.parts.push_back({part.attribute("name").value(), {}});
    } else {
      read_document_parts(schemas, message, out);
    }
    operations.push_back(std::move(out));
  }
  return operations;
}

}  // namespace net
