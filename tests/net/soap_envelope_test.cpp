/*
 * Checks the client side of SOAP without a server: a WSDL text is turned into operations, an
 * operation with its argument values into a request, and a reply into text or an exception. The
 * tests share no state, and the descriptions and replies are literals in the code. Requests are
 * parsed again with pugixml, so the checks see what a receiver would read, not how the text was
 * spelled.
 */
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include "net/error.h"
#include "net/soap_envelope.h"
#include "net/wsdl.h"

namespace {

// The SOAP 1.2 binding and port come before the 1.1 ones and carry another address. A reader that
// took the first port, or matched elements by local name alone, would return the wrong endpoint.
constexpr const char* kRpcWsdl = R"(<?xml version="1.0"?>
<definitions xmlns="http://schemas.xmlsoap.org/wsdl/" xmlns:soap="http://schemas.xmlsoap.org/wsdl/soap/"
    xmlns:soap12="http://schemas.xmlsoap.org/wsdl/soap12/" xmlns:tns="urn:svc" targetNamespace="urn:svc">
  <message name="checkRequest"><part name="usuario" type="xsd:string"/><part name="password" type="xsd:string"/></message>
  <message name="checkResponse"><part name="return" type="xsd:string"/></message>
  <portType name="PT"><operation name="check"><input message="tns:checkRequest"/><output message="tns:checkResponse"/></operation></portType>
  <binding name="B12" type="tns:PT"><soap12:binding style="document"/></binding>
  <binding name="B" type="tns:PT">
    <soap:binding style="rpc" transport="http://schemas.xmlsoap.org/soap/http"/>
    <operation name="check"><soap:operation soapAction="urn:svc#check"/>
      <input><soap:body use="encoded" namespace="urn:check"/></input></operation>
  </binding>
  <service name="S">
    <port name="P12" binding="tns:B12"><soap12:address location="http://wrong/"/></port>
    <port name="P" binding="tns:B"><soap:address location="http://127.0.0.1:1/check.php"/></port>
  </service>
</definitions>)";

TEST(Wsdl, ReadsTheSoap11PortOfAnRpcService) {
  auto ops = net::read_wsdl(kRpcWsdl);
  ASSERT_EQ(ops.size(), 1u);
  EXPECT_EQ(ops[0].name, "check");
  EXPECT_EQ(ops[0].endpoint, "http://127.0.0.1:1/check.php");
  EXPECT_EQ(ops[0].soap_action, "urn:svc#check");
  EXPECT_EQ(ops[0].style, net::SoapOperation::Style::rpc);
  // The call's namespace comes from soap:body (urn:check), not from the targetNamespace (urn:svc);
  // the two differ here so that a mix-up shows.
  EXPECT_EQ(ops[0].call, (net::SoapElement{"check", "urn:check"}));
  // Parts of an rpc message are unqualified, hence the empty namespaces, and they keep the order
  // of the message.
  EXPECT_EQ(ops[0].parts, (std::vector<net::SoapElement>{{"usuario", ""}, {"password", ""}}));
}

TEST(Wsdl, RefusesADocumentWithoutASoapPort) {
  EXPECT_THROW(net::read_wsdl("<html/>"), net::Error);
  EXPECT_THROW(net::read_wsdl("not xml"), net::Error);
  EXPECT_THROW(net::read_wsdl(R"(<definitions xmlns="http://schemas.xmlsoap.org/wsdl/"/>)"),
               net::Error);
}

TEST(SoapEnvelope, ArgumentsAreEscapedTextNeverMarkup) {
  net::SoapOperation op{"check",
                        "http://x/",
                        "urn:svc#check",
                        net::SoapOperation::Style::rpc,
                        {"check", "urn:check"},
                        {{"usuario", ""}, {"password", ""}}};
  // Written raw, this would close usuario and add an admin element beside it. The ready-made &amp;
  // must come back as those five characters, not as a single &.
  std::string hostile = "</usuario><admin>1</admin>&amp;\"'";
  std::string request = net::soap_request(op, {hostile, "p<w>&"});
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(request.c_str()));
  // Envelope, then Body, then the call: this path holds as long as no Header stands before the
  // Body.
  auto call = doc.document_element().first_child().first_child();
  EXPECT_STREQ(call.name(), "m:check");
  EXPECT_STREQ(call.attribute("xmlns:m").value(), "urn:check");
  EXPECT_EQ(std::string(call.child("usuario").text().get()), hostile);
  EXPECT_EQ(std::string(call.child("password").text().get()), "p<w>&");
  EXPECT_FALSE(call.child("admin"));
}

TEST(SoapEnvelope, ReadsTheReplyPartAndFaults) {
  EXPECT_EQ(net::soap_reply_text(
                R"(<e:Envelope xmlns:e="http://schemas.xmlsoap.org/soap/envelope/"><e:Body>
      <r:checkResponse xmlns:r="urn:x"><return>a &amp; b</return></r:checkResponse></e:Body></e:Envelope>)"),
            "a & b");
  // An empty return element is a valid empty answer, and an envelope without a namespace is read
  // too.
  EXPECT_EQ(net::soap_reply_text(
                R"(<Envelope><Body><checkResponse><return/></checkResponse></Body></Envelope>)"),
            "");
  try {
    net::soap_reply_text(
        R"(<e:Envelope xmlns:e="http://schemas.xmlsoap.org/soap/envelope/"><e:Body><e:Fault>
        <faultcode>e:Server</faultcode><faultstring>base caida</faultstring></e:Fault></e:Body></e:Envelope>)");
    FAIL() << "no fault";
  } catch (const net::SoapFault& fault) {
    EXPECT_STREQ(fault.what(), "base caida");
    EXPECT_EQ(fault.fault_code(), "e:Server");
  }
  // Empty input, a foreign root, no Body, an empty Body and malformed XML.
  for (const char* bad :
       {"", "<html><body/></html>", "<Envelope/>", "<Envelope><Body/></Envelope>", "<<"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(net::soap_reply_text(bad), net::Error);
  }
}

}  // namespace
