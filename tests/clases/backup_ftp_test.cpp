// The full backup delivered to the download server's backups folder, against the FTP server.
#include <gtest/gtest.h>

#include <memory>

#include "backup_fixture.h"
#include "clases/backup.h"
#include "clases/mysql.h"
#include "fixtures/ftp_harness.h"

namespace backuptest {
namespace {

constexpr const char* kArchivo = "bkp_velmora_20270101103000_20123456789.cab";

class BackupFtpTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!server_) server_ = std::make_unique<testsupport::FtpServer>();
  }
  static testsupport::TestHostOptions con_servidor() {
    testsupport::TestHostOptions options;
    options.download_server_toml = server_->settings_toml();
    return options;
  }
  BackupFtpTest() : r(con_servidor()) {
    server_->reset();
    r.run.omysql = std::make_unique<velmora::mysql>(r.run);
  }

  std::vector<std::vector<std::string>> registro() {
    return r.rows(std::string(kDatos) + "BACKUPS.DBF", {"ID", "TIPO", "DESTINO", "FILENAME"});
  }

  static inline std::unique_ptr<testsupport::FtpServer> server_;
  BackupRun r;
};

TEST_F(BackupFtpTest, UploadModeSendsTheArchiveAndRegistersNube) {
  FormularioEspia form;
  velmora::backup b(r.run);
  b.carpeta_destino_backup = "C:\\Copias";
  b.oform = &form;
  ASSERT_TRUE(b.hacer_backup(true)) << testing::PrintToString(r.boxes());
  EXPECT_TRUE(b.backupnube);
  const std::string remoto = std::string("/ftp/upload/backups/") + kArchivo;
  ASSERT_TRUE(server_->exists(remoto));
  EXPECT_EQ(server_->read(remoto), r.files().read_file(std::string(kCopias) + kArchivo));
  EXPECT_TRUE(r.names_in("C:\\Copias").empty());  // the folder is only for the space check
  EXPECT_EQ(registro(),
            (std::vector<std::vector<std::string>>{{"0000000001", "NUBE", "", kArchivo}}));
  EXPECT_EQ(form.porcentajes(), (std::vector<int>{5, 10, 15, 20, 25, 50, 25, 50, 60, 90, 99}));
  EXPECT_EQ(form.reportes[8].first, "Copiando archivos a la nube");
}

TEST_F(BackupFtpTest, FailedUploadKeepsTheLocalCopyAndRegistersNothing) {
  constexpr const char* kRechazado = "bkp_velmora_20270101104500_20123456789.cab";
  r.test_host().clock().set({2027, 1, 1, 10, 45, 0, 0});
  server_->refuse_uploads_of({kRechazado});
  velmora::backup b(r.run);
  b.carpeta_destino_backup = "C:\\Copias";
  b.backupnube = true;
  EXPECT_FALSE(b.hacer_backup());
  EXPECT_EQ(server_->count("STOR"), 3);
  EXPECT_FALSE(server_->exists(std::string("/ftp/upload/backups/") + kRechazado));
  EXPECT_TRUE(r.files().file_exists(std::string(kCopias) + kRechazado));
  EXPECT_TRUE(r.names_in(kTemporal).empty());
  EXPECT_TRUE(registro().empty());
  ASSERT_EQ(r.boxes().size(), 1u);
  EXPECT_EQ(r.boxes()[0].rfind("Ocurrio un error y no se pudo subir el archivo ", 0), 0u);
}

}  // namespace
}  // namespace backuptest
