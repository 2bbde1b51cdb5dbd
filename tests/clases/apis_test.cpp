// The Win32 helpers answer from the host's facts.
#include "clases/apis.h"

#include "windows_fixture.h"

namespace {

using testsupport::WindowsRun;

using Apis = WindowsRun;

// The object is built once and the facts change beneath it, so each call has to read the
// environment anew. "D:\\Windows" gives "D:", and with the variable erased the answer is empty,
// not a default drive.
TEST_F(Apis, TheSystemDriveComesFromSystemRoot) {
  velmora::apis api(run_);
  EXPECT_EQ(api.sistema_operativo_unidad(), "C:");
  host().facts().environment["SYSTEMROOT"] = "D:\\Windows";
  EXPECT_EQ(api.sistema_operativo_unidad(), "D:");
  host().facts().environment.erase("SYSTEMROOT");
  EXPECT_EQ(api.sistema_operativo_unidad(), "");
}

TEST_F(Apis, FoldersComeWithoutATrailingBackslash) {
  velmora::apis api(run_);
  EXPECT_EQ(api.obtener_carpeta_system(), "C:\\Windows\\System32");
  EXPECT_EQ(api.obtener_carpeta_programas(), "C:\\Program Files");
}

// Both facts are set to false and then to true, so an answer that never changes fails in one half.
TEST_F(Apis, TheYesOrNoQuestionsFollowTheHost) {
  velmora::apis api(run_);
  host().facts().internet = false;
  host().facts().is_64bit = false;
  EXPECT_FALSE(api.hay_conexion_internet());
  EXPECT_FALSE(api.sistema_operativo_64_bits());
  host().facts().internet = true;
  host().facts().is_64bit = true;
  EXPECT_TRUE(api.hay_conexion_internet());
  EXPECT_TRUE(api.sistema_operativo_64_bits());
}

}  // namespace
