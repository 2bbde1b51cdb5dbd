// The shapes of service descriptions that SOAP frameworks write, and the requests made from
// them: the argument names read, and the body's elements with their namespaces as a
// framework's client sends them ("{ns}name", "{}" for an unqualified element).
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include "net/soap_envelope.h"
#include "net/wsdl.h"

namespace {

using Style = net::SoapOperation::Style;

// A description of the one operation "check" with the given schema, input message parts and
// style ("rpc" or "document").
std::string description(const std::string& types, const std::string& parts,
                        const std::string& style) {
  // In rpc style the binding names the namespace of the call element. In document style it stays
  // silent, because the element that the part refers to brings its namespace from the schema.
  const std::string body = style == "rpc" ? R"(<soap:body use="encoded" namespace="urn:svc"/>)"
                                          : R"(<soap:body use="literal"/>)";
  // The prefixes xs, tns and t2 are declared on the root, so the schema and part snippets passed
  // in can use them without declarations of their own. The binding's style is pasted in as given.
  return R"(<?xml version="1.0"?>
<definitions xmlns="http://schemas.xmlsoap.org/wsdl/" xmlns:soap="http://schemas.xmlsoap.org/wsdl/soap/"
    xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:tns="urn:svc" xmlns:t2="urn:types"
    targetNamespace="urn:svc"><types>)" +
         types + R"(</types>
  <message name="checkIn">)" +
         parts + R"(</message>
  <portType name="PT"><operation name="check"><input message="tns:checkIn"/></operation></portType>
  <binding name="B" type="tns:PT"><soap:binding style=")" +
         style + R"(" transport="http://schemas.xmlsoap.org/soap/http"/>
    <operation name="check"><soap:operation soapAction="check"/><input>)" +
         body + R"(</input></operation></binding>
  <service name="S"><port name="P" binding="tns:B"><soap:address location="http://127.0.0.1:1/check"/></port></service>
</definitions>)";
}

// The part refers to a schema element, so the argument names have to come from that element's
// type; "parameters" must not show up as an argument.
constexpr const char* kWrapperPart = R"(<part name="parameters" element="tns:check"/>)";
// Neither field has a form attribute, so the elementFormDefault of the schema around them decides
// whether they are qualified. Their order is the order of the arguments.
constexpr const char* kFields =
    R"(<xs:sequence><xs:element name="usuario" type="xs:string"/><xs:element name="password" type="xs:string"/></xs:sequence>)";

// Resolves a node's prefix to its namespace, so that shapes compare equal whatever prefixes the
// request uses. For example, m:check under xmlns:m="urn:svc" gives {urn:svc}check, and usuario
// with no default namespace in scope gives {}usuario.
std::string expanded(const pugi::xml_node& node) {
  std::string_view name = node.name();
  auto colon = name.find(':');
  std::string prefix = colon == std::string_view::npos ? "" : std::string(name.substr(0, colon));
  std::string attribute = prefix.empty() ? "xmlns" : "xmlns:" + prefix;
  std::string ns;
  // The search starts at the node itself, since a declaration also applies to the element that
  // carries it, and ends at the nearest one, which overrides those further out. An xmlns="" ends
  // it too, leaving the namespace empty.
  for (auto n = node; n; n = n.parent())
    if (auto uri = n.attribute(attribute.c_str())) {
      ns = uri.value();
      break;
    }
  return "{" + ns + "}" +
         std::string(colon == std::string_view::npos ? name : name.substr(colon + 1));
}

// The body's elements of a request: "{ns}call({ns}arg,...)" or, for bare bodies, the
// elements one after the other.
std::string body_shape(const std::string& request) {
  pugi::xml_document doc;
  EXPECT_TRUE(doc.load_string(request.c_str()));
  // Takes the envelope's first child as the Body, so a Header in front of it would break the
  // shape.
  auto body = doc.document_element().first_child();
  std::string out;
  for (auto element : body.children()) {
    if (!out.empty()) out += " ";
    out += expanded(element);
    std::string inner;
    // Text nodes are skipped, so a bare element that holds just a value gets no parentheses.
    for (auto c : element.children())
      if (c.type() == pugi::node_element) inner += (inner.empty() ? "" : ",") + expanded(c);
    if (!inner.empty()) out += "(" + inner + ")";
  }
  return out;
}

// Sends each description through read_wsdl and then soap_request, so a wrong name, style or
// namespace from the reader also shows in the request built from it.
TEST(WsdlShapes, ArgumentsAndRequestElementsFollowTheSchema) {
  struct Shape {
    const char* what;
    std::string wsdl;
    Style style;
    std::vector<std::string> names;
    const char* body;
  };
  // A part whose element has a complex type is wrapped: the fields of the sequence become the
  // arguments. An element of a simple type, or several parts, is bare: the elements themselves are
  // the arguments. A qualified field takes the namespace of the schema that declares it, not that
  // of the wrapper. With checkType in urn:types, password becomes {urn:types}password, while
  // usuario, a reference to a global element of urn:svc, stays {urn:svc}usuario.
  const Shape shapes[] = {
      {"rpc, encoded",
       description(
           "", R"(<part name="usuario" type="xs:string"/><part name="password" type="xs:string"/>)",
           "rpc"),
       Style::rpc,
       {"usuario", "password"},
       "{urn:svc}check({}usuario,{}password)"},
      {"inline wrapper, unqualified by default",
       description(
           R"(<xs:schema targetNamespace="urn:svc"><xs:element name="check"><xs:complexType>)" +
               std::string(kFields) + "</xs:complexType></xs:element></xs:schema>",
           kWrapperPart, "document"),
       Style::wrapped,
       {"usuario", "password"},
       "{urn:svc}check({}usuario,{}password)"},
      {"inline wrapper, qualified",
       description(
           R"(<xs:schema targetNamespace="urn:svc" elementFormDefault="qualified"><xs:element name="check"><xs:complexType>)" +
               std::string(kFields) + "</xs:complexType></xs:element></xs:schema>",
           kWrapperPart, "document"),
       Style::wrapped,
       {"usuario", "password"},
       "{urn:svc}check({urn:svc}usuario,{urn:svc}password)"},
      {"named-type wrapper, qualified (spyne, .NET)",
       description(
           R"(<xs:schema targetNamespace="urn:svc" elementFormDefault="qualified"><xs:complexType name="check">)" +
               std::string(kFields) +
               R"(</xs:complexType><xs:element name="check" type="tns:check"/></xs:schema>)",
           kWrapperPart, "document"),
       Style::wrapped,
       {"usuario", "password"},
       "{urn:svc}check({urn:svc}usuario,{urn:svc}password)"},
      {"named-type wrapper, unqualified, one field qualified by its form",
       description(
           R"(<xs:schema targetNamespace="urn:svc" elementFormDefault="unqualified"><xs:complexType name="checkType"><xs:sequence>
               <xs:element name="usuario" type="xs:string" form="qualified"/><xs:element name="password" type="xs:string"/>
               </xs:sequence></xs:complexType><xs:element name="check" type="tns:checkType"/></xs:schema>)",
           kWrapperPart, "document"),
       Style::wrapped,
       {"usuario", "password"},
       "{urn:svc}check({urn:svc}usuario,{}password)"},
      {"named type in a schema of its own, fields by reference and by name",
       description(
           R"(<xs:schema targetNamespace="urn:types" elementFormDefault="qualified"><xs:complexType name="checkType"><xs:sequence>
               <xs:element ref="tns:usuario"/><xs:element name="password" type="xs:string"/></xs:sequence></xs:complexType></xs:schema>
             <xs:schema targetNamespace="urn:svc"><xs:element name="usuario" type="xs:string"/>
               <xs:element name="check" type="t2:checkType"/></xs:schema>)",
           kWrapperPart, "document"),
       Style::wrapped,
       {"usuario", "password"},
       "{urn:svc}check({urn:svc}usuario,{urn:types}password)"},
      {"bare, one element of a simple type",
       description(
           R"(<xs:schema targetNamespace="urn:svc" elementFormDefault="qualified"><xs:element name="check" type="xs:string"/></xs:schema>)",
           kWrapperPart, "document"),
       Style::bare,
       {"check"},
       "{urn:svc}check"},
      {"bare, two parts",
       description(
           R"(<xs:schema targetNamespace="urn:svc"><xs:element name="usuario" type="xs:string"/>
                        <xs:element name="password" type="xs:string"/></xs:schema>)",
           R"(<part name="a" element="tns:usuario"/><part name="b" element="tns:password"/>)",
           "document"),
       Style::bare,
       {"usuario", "password"},
       "{urn:svc}usuario {urn:svc}password"},
  };
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.what);
    auto ops = net::read_wsdl(shape.wsdl);
    // Fatal on failure, because ops[0] is read from here on.
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0].style, shape.style);
    std::vector<std::string> names;
    for (const auto& part : ops[0].parts) names.push_back(part.name);
    EXPECT_EQ(names, shape.names);
    // One value for each expected name, so the argument count matches the parts when the names
    // above agree.
    const std::vector<std::string> args(shape.names.size(), "valor");
    const std::string request = net::soap_request(ops[0], args);
    EXPECT_EQ(body_shape(request), shape.body) << request;
    // A bare part is its element's text, never a child element of it.
    if (shape.style == Style::bare) {
      pugi::xml_document doc;
      doc.load_string(request.c_str());
      for (auto element : doc.document_element().first_child().children()) {
        EXPECT_STREQ(element.text().get(), "valor");
        // The first child is the text node; a sibling after it would mean that markup had been
        // added next to the value.
        EXPECT_FALSE(element.first_child().next_sibling());
      }
    }
  }
}

}  // namespace
