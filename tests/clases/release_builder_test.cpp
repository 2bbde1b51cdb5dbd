// The release fixture: its structures archive holds the four reference tables, flat.
#include <gtest/gtest.h>
#include <zip.h>

#include <set>

#include "fixtures/release_builder.h"
#include "fixtures/test_host.h"
#include "host/host.h"

namespace testsupport {
namespace {

TEST(ReleaseBuilder, TheStructuresArchiveHoldsTheReferenceTablesFlat) {
  TestHost test_host;
  host::FileSystem& files = test_host.host().files();
  files.make_folders("C:\\Velmora\\tmp\\");
  write_structures_archive(files, "C:\\Velmora\\tmp\\estructuras.zip", sample_release());

  int error = 0;
  zip_t* archive =
      zip_open(files.native("C:\\Velmora\\tmp\\estructuras.zip").c_str(), ZIP_RDONLY, &error);
  ASSERT_NE(archive, nullptr);
  std::set<std::string> names;
  for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
    names.insert(zip_get_name(archive, static_cast<zip_uint64_t>(i), 0));
  }
  zip_discard(archive);
  EXPECT_EQ(names, (std::set<std::string>{"CAMPOS.DBF", "INDICES.DBF", "PARAMETROS2.DBF",
                                          "PARAMETROS2.FPT", "TABLAS.DBF"}));
  EXPECT_FALSE(files.folder_exists("C:\\Velmora\\tmp\\estructuras_origen\\"));
}

}  // namespace
}  // namespace testsupport
