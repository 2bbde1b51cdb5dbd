#include <memory>

#include "clases/version.h"
#include "fixtures/soap_harness.h"
#include "version_fixture.h"

namespace {

class VersionRecordWeb : public testsupport::VersionRun {
 protected:
  static void SetUpTestSuite() {
    if (!server_) server_ = std::make_unique<testsupport::SoapServer>();
  }
  void SetUp() override {
    server_->reset();
    register_cryptor();
    host().com().register_class("MSSOAP.SoapClient30", "C:\\Windows\\System32\\mssoap30.dll");
    // The product's settings name the service's base address.
    run_.oconfig.emplace().agregar_propiedad("webservices_dominio",
                                             xbase::Value(server_->base("ws")));
  }
  static testsupport::SoapServer& server() { return *server_; }

 private:
  static inline std::unique_ptr<testsupport::SoapServer> server_;
};

TEST_F(VersionRecordWeb, TheLatestReleaseIsAskedForTheRecordsSystemAtTheSettingsAddress) {
  make_infover("C:\\Velmora\\INFOVER.DBF", "2.5.13", " velmora ");
  run_.plModoProduccion = true;
  velmora::version v(run_);
  server().reply_text("obtenerUltimaVersion", " 2.6.1 ");

  EXPECT_EQ(v.obtener_nro_version_web(), 261);
  // The number stays the rule's; the versions themselves order the release as the newer one.
  EXPECT_TRUE(velmora::comparar_versiones(v.obtener_version_web(), v.obtener_version_exe()) > 0);
  const auto calls = server().calls("obtenerUltimaVersion");
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls[0].args, std::vector<std::string>{"velmora"});
  for (const testsupport::SoapRequest& request : server().requests())
    EXPECT_EQ(request.path.rfind("/ws/", 0), 0u) << request.path;
  EXPECT_EQ(v.version_web, "");  // room only; nothing fills it
}

TEST_F(VersionRecordWeb, AFailedQueryGivesNoVersion) {
  velmora::version v(run_);
  server().reply_fault("obtenerUltimaVersion", "soap:Server", "sin datos");
  EXPECT_EQ(v.obtener_version_web(), "");
  EXPECT_EQ(v.obtener_nro_version_web(), 0);
}

}  // namespace
