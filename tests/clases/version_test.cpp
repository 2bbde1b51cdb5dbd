#include "clases/version.h"

#include <optional>

#include "version_fixture.h"

namespace {

constexpr const char* kInfover = "C:\\Velmora\\INFOVER.DBF";
constexpr const char* kInfover2 = "C:\\Velmora\\infover2.dbf";

class VersionRecord : public testsupport::VersionRun {};

TEST_F(VersionRecord, CreationReadsTheRecordOfTheCopyBesideTheExecutable) {
  make_infover(kInfover, " 2.5.13 ");
  make_infover(kInfover2, "2.6.1");
  run_.plModoProduccion = true;
  velmora::version v(run_);
  EXPECT_EQ(v.fecha, xbase::Value(xbase::Date{2026, 11, 30}));
  EXPECT_EQ(v.hora, xbase::Value("17:45:00"));
  EXPECT_EQ(v.version_texto, "2.5.13");
  EXPECT_EQ(v.nro, xbase::Decimal(7));
  EXPECT_EQ(v.sistema, "lindaros");
  EXPECT_EQ(v.version_web, "");
  EXPECT_EQ(v.nro_version_web, 0);
  // The installed executable's own copy wins for its version.
  EXPECT_EQ(v.obtener_version_exe(), "2.6.1");
  EXPECT_EQ(v.obtener_nro_version_exe(), 261);
}

TEST_F(VersionRecord, InProductionTheCarriedCopyAloneServesBothReads) {
  // Found along the table search path.
  make_infover("C:\\Velmora\\data\\INFOVER2.DBF", "3.0", "velmora");
  run_.plModoProduccion = true;
  velmora::version v(run_);
  EXPECT_EQ(v.version_texto, "3.0");
  EXPECT_EQ(v.sistema, "velmora");
  EXPECT_EQ(v.obtener_version_exe(), "3.0");
}

TEST_F(VersionRecord, AnEmptyTableLeavesTheRecordBlank) {
  make_infover(kInfover, std::nullopt);
  run_.plModoProduccion = true;
  velmora::version v(run_);
  EXPECT_TRUE(v.obtener_datos_sistema());
  EXPECT_EQ(v.fecha, xbase::Value(""));
  EXPECT_EQ(v.hora, xbase::Value(""));
  EXPECT_EQ(v.version_texto, "");
  EXPECT_EQ(v.nro, xbase::Decimal());
  EXPECT_EQ(v.sistema, "");
  EXPECT_EQ(v.obtener_version_exe(), "");
}

TEST_F(VersionRecord, FailedReadsLeaveTheRecordBlank) {
  struct Case {
    const char* name;
    std::optional<bool> production;
    bool infover2;
    bool result;
  };
  const Case cases[] = {
      {"development reads the carried copy only", false, false, false},
      {"the tool defines no production flag", std::nullopt, true, false},
      {"production without either copy", true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* path : {kInfover, kInfover2})
      if (files().file_exists(path)) files().remove_file(path);
    if (c.production != std::optional<bool>(true) || c.infover2) make_infover(kInfover, "2.5.13");
    if (c.infover2) make_infover(kInfover2, "2.6");
    run_.plModoProduccion = c.production;
    velmora::version v(run_);
    EXPECT_EQ(v.obtener_datos_sistema(), c.result);
    EXPECT_EQ(v.version_texto, "");
    EXPECT_EQ(v.sistema, "");
    EXPECT_EQ(v.obtener_version_exe(), "");
    EXPECT_EQ(v.obtener_nro_version_exe(), 0);
  }
}

TEST_F(VersionRecord, VersionTextsBecomeWholeNumbers) {
  const std::pair<const char*, std::int64_t> cases[] = {
      {"2.5.13", 2513}, {"2.6", 26}, {"2.6.1", 261}, {" 1.0.0 ", 100}, {"", 0},
      {"   ", 0},       {"v2.5", 0}, {"2.5b", 25},   {"10", 10},
  };
  for (const auto& [text, number] : cases)
    EXPECT_EQ(velmora::numero_de_version(text), number) << '"' << text << '"';
}

TEST_F(VersionRecord, VersionsAreOrderedPartByPartAsNumbers) {
  const struct {
    const char* older;
    const char* newer;
  } ordered[] = {{"2.5.13", "2.6.1"}, {"2.5.13", "3.0"},
                 {"2.6", "2.6.1"},    {"2.9", "2.10"},
                 {"", "0.1"},         {"v2.5", "1"},
                 {"2.5b.9", "2.6"},   {" 2.5 ", "2.5.1"},
                 {"9.9.9", "10"},     {"1.99999999999999999999", "2"}};
  for (const auto& c : ordered) {
    SCOPED_TRACE(std::string(c.older) + " < " + c.newer);
    EXPECT_TRUE(velmora::comparar_versiones(c.older, c.newer) < 0);
    EXPECT_TRUE(velmora::comparar_versiones(c.newer, c.older) > 0);
  }
  const std::pair<const char*, const char*> same[] = {
      {"2.6", "2.6.0"}, {" 2.6.1 ", "2.6.1"}, {"", "0"}, {"", "v3"}, {"2.05", "2.5"}};
  for (const auto& [a, b] : same)
    EXPECT_TRUE(velmora::comparar_versiones(a, b) == 0) << a << " = " << b;
}

TEST_F(VersionRecord, AGivenVersionTextIsNotAskedOfTheWebService) {
  // Without the encryption component a web-service client cannot even be created.
  velmora::version v(run_);
  EXPECT_EQ(v.obtener_nro_version_web("2.5.13"), 2513);
  EXPECT_THROW(v.obtener_nro_version_web(), std::exception);
  EXPECT_THROW(v.obtener_version_web(), std::exception);
}

}  // namespace
