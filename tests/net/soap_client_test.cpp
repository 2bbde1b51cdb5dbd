#include "net/soap_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>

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

// Kilobytes of a field of /proc/self/status ("VmRSS", "VmHWM").
long status_kib(const std::string& field) {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
  return -1;
}

// The growth of the process's peak memory while `work` runs, in MiB.
template <class Work>
long peak_growth_mib(Work work) {
  const long before = status_kib("VmRSS");
  std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
  work();
  return (status_kib("VmHWM") - before) / 1024;
}

constexpr std::size_t k100MiB = 100u * 1024 * 1024;

TEST_F(SoapTest, RepliesOverTheLimitFailWithoutBeingHeld) {
  struct Case {
    const char* what;
    bool description;
    bool announce_length;
  };
  const Case cases[] = {{"description with its length", true, true},
                        {"description without a length", true, false},
                        {"reply with its length", false, true},
                        {"reply without a length", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    server().reset();
    // The account in the address must not reach the message.
    const std::string wsdl = "http://velm:secreto@127.0.0.1:" + std::to_string(server().port()) +
                             "/sistemas/test.php?wsdl";
    net::SoapClient client(net::HttpOptions{2s, 20s});
    if (c.description) {
      server().large_wsdl("test", k100MiB, c.announce_length);
    } else {
      client.load(wsdl);
      server().reply_large("test", k100MiB, 200, c.announce_length);
    }
    std::string message;
    const long growth = peak_growth_mib([&] {
      try {
        if (c.description)
          client.load(wsdl);
        else
          client.call("test", {"AAA"});
      } catch (const net::Error& e) {
        message = e.what();
      }
    });
    EXPECT_NE(message.find("exceeds 4194304 bytes"), std::string::npos) << message;
    EXPECT_NE(message.find("127.0.0.1:" + std::to_string(server().port())), std::string::npos);
    EXPECT_EQ(message.find("secreto"), std::string::npos) << message;
    EXPECT_LT(growth, 64);
  }
}

TEST_F(SoapTest, TheLimitIsTheCallers) {
  server().reply_text("test", std::string(3000, 'x'));
  net::SoapClient small(net::HttpOptions{2s, 2s, 2500});
  small.load(server().base("sistemas/test.php?wsdl"));
  EXPECT_THROW(small.call("test", {"AAA"}), net::Error);
  EXPECT_EQ(loaded("sistemas/test.php").call("test", {"AAA"}), std::string(3000, 'x'));
}

// The status decides before the body: an error page is not waited for, whatever its size.
TEST_F(SoapTest, AnHttpErrorWithALargeBodyFailsAtOnce) {
  // The account in the address must not reach the message.
  net::SoapClient client(net::HttpOptions{2s, 2s});
  client.load("http://velm:secreto@127.0.0.1:" + std::to_string(server().port()) +
              "/sistemas/test.php?wsdl");
  for (int status : {500, 503, 404}) {
    for (bool announce_length : {true, false}) {
      SCOPED_TRACE(std::to_string(status) + (announce_length ? " with length" : " without"));
      server().reply_large("test", k100MiB, status, announce_length, 5.0);
      auto started = std::chrono::steady_clock::now();
      try {
        client.call("test", {"AAA"});
        FAIL() << "an error status was taken for an answer";
      } catch (const net::Error& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("HTTP " + std::to_string(status)), std::string::npos) << message;
        EXPECT_NE(message.find("127.0.0.1:" + std::to_string(server().port())), std::string::npos)
            << message;
        EXPECT_EQ(message.find("secreto"), std::string::npos) << message;
      }
      EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);
    }
  }
}

TEST_F(SoapTest, A500WithAnOrdinaryEnvelopeIsAFailure) {
  auto client = loaded("sistemas/test.php");
  server().reply_text_as("test", "1", 500);
  try {
    client.call("test", {"AAA"});
    FAIL() << "a 500 counted as success";
  } catch (const net::SoapFault&) {
    FAIL() << "no fault was sent";
  } catch (const net::Error& e) {
    EXPECT_NE(std::string(e.what()).find("answered HTTP 500"), std::string::npos) << e.what();
  }
}

TEST(RedactUrl, TakesTheAccountOut) {
  EXPECT_EQ(net::redact_url("http://u:p@ss@host/x?wsdl"), "http://host/x?wsdl");
  EXPECT_EQ(net::redact_url("http://host/a@b"), "http://host/a@b");
}

}  // namespace
