#include "net/soap_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "fixtures/soap_harness.h"
#include "net/error.h"

namespace {

using namespace std::chrono_literals;

class SoapTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!server_) server_ = std::make_unique<testsupport::SoapServer>();
  }
  void SetUp() override { server_->reset(); }
  static testsupport::SoapServer& server() { return *server_; }

  net::SoapClient loaded(const std::string& path) {
    net::SoapClient client(net::HttpOptions{2s, 2s});
    client.load(server().base(path + "?wsdl"));
    return client;
  }

 private:
  static inline std::unique_ptr<testsupport::SoapServer> server_;
};

TEST_F(SoapTest, CallsTheOperationOfItsDescriptionWithTextArguments) {
  server().reply_text("checkappuser", R"({"status":"success"})");
  auto client = loaded("check/checkappuser.php");
  EXPECT_EQ(client.call("checkappuser", {"ana <&>", "p@ss:\"w\""}), R"({"status":"success"})");
  auto calls = server().calls("checkappuser");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].args, (std::vector<std::string>{"ana <&>", "p@ss:\"w\""}));
  EXPECT_EQ(calls[0].soap_action, "\"urn:checkappuser#checkappuser\"");
  EXPECT_EQ(calls[0].path, "/check/checkappuser.php");
}

TEST_F(SoapTest, DocumentStyleServicesGetTheirWrappedElement) {
  server().use_document_style("obtenerCarpeta");
  server().reply_text("obtenerCarpeta", "rel/v5");
  auto client = loaded("sistemas/obtenerCarpeta.php");
  EXPECT_EQ(client.call("obtenerCarpeta", {"lindaros"}), "rel/v5");
  EXPECT_EQ(server().calls("obtenerCarpeta").at(0).args, std::vector<std::string>{"lindaros"});
}

TEST_F(SoapTest, AFaultIsAnErrorWithItsText) {
  server().reply_fault("test", "SOAP-ENV:Server", "Base de datos no disponible");
  auto client = loaded("sistemas/test.php");
  try {
    client.call("test", {"AAA"});
    FAIL();
  } catch (const net::SoapFault& fault) {
    EXPECT_STREQ(fault.what(), "Base de datos no disponible");
  }
}

TEST_F(SoapTest, UnreachableOrMissingDescriptionsFailToLoad) {
  server().hide_wsdl("test");
  net::SoapClient client(net::HttpOptions{2s, 2s});
  EXPECT_THROW(client.load(server().base("sistemas/test.php?wsdl")), net::Error);
  EXPECT_THROW(client.load(server().base("no_es_un_servicio")), net::Error);
  EXPECT_THROW(client.load("http://127.0.0.1:1/sistemas/test.php?wsdl"), net::Error);
  EXPECT_FALSE(client.loaded());
}

TEST_F(SoapTest, DelaysDropsAndHttpErrorsAreErrors) {
  auto client = loaded("sistemas/test.php");
  server().reply_text("test", "1", 3.5);
  auto started = std::chrono::steady_clock::now();
  EXPECT_THROW(client.call("test", {"AAA"}), net::Error);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
  server().drop_connection("test");
  EXPECT_THROW(client.call("test", {"AAA"}), net::Error);
  server().reply_http_error("test", 503);
  EXPECT_THROW(client.call("test", {"AAA"}), net::Error);
  // Neither waited for the time limit.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
  EXPECT_THROW(client.call("otra", {}), net::Error);
}

TEST(RedactUrl, TakesTheAccountOut) {
  EXPECT_EQ(net::redact_url("http://u:p@ss@host/x?wsdl"), "http://host/x?wsdl");
  EXPECT_EQ(net::redact_url("http://host/a@b"), "http://host/a@b");
}

}  // namespace
