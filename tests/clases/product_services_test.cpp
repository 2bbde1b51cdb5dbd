// The application object's record stamps, document-number recalculation and user manual, and
// the product's document-number class, on real tables of a temporary host.
#include <cstdlib>
#include <fstream>

#include <sys/stat.h>

#include "clases/comprob.h"
#include "fixtures/test_host.h"
#include "host/error.h"
#include "run_fixture.h"
#include "windows_fixture.h"
#include "xbase/date.h"
#include "xbase/session.h"

namespace {

using testsupport::column;
using testsupport::text_column;

const char* const kTabla = "C:\\Velmora\\articulos.dbf";

class RecordStamps : public testsupport::RunFixture {
 protected:
  RecordStamps() {
    create_globals();
    make_table(kTabla,
               {text_column("CODIGO", 6), column("FCREATED", xbase::FieldType::datetime),
                column("FUPDATED", xbase::FieldType::datetime),
                column("FDELETED", xbase::FieldType::datetime),
                column("FSYNC", xbase::FieldType::datetime)},
               {{{"CODIGO", xbase::Value("A1")}}, {{"CODIGO", xbase::Value("A2")}}});
  }

  // The second row of the table, selected in the set.
  xbase::Table& open_at_second_row(xbase::Session& session) {
    xbase::Table& t = session.use(kTabla);
    t.go_to(2);
    return t;
  }

  // Which stamp columns of a row hold the moment; the others must be empty.
  void expect_stamps(std::uint32_t recno, const std::vector<std::string>& set,
                     const xbase::DateTime& momento) {
    for (const char* campo : {"FCREATED", "FUPDATED", "FDELETED", "FSYNC"}) {
      const xbase::Value v = column_values(kTabla, campo)[recno - 1].value;
      const bool expected = std::find(set.begin(), set.end(), campo) != set.end();
      if (expected) {
        ASSERT_EQ(v.kind(), xbase::ValueKind::datetime) << campo;
        EXPECT_EQ(v.datetime(), momento) << campo;
      } else {
        EXPECT_TRUE(v.is_null() || v.datetime().empty()) << campo;
      }
    }
  }

  static xbase::DateTime moment() {
    return xbase::DateTime::from_parts(xbase::Date{2027, 1, 1}, 10, 30, 0);
  }
};

TEST_F(RecordStamps, EachStampWritesItsColumnsOfTheCurrentRowAndReturnsTheMoment) {
  using Stamp = xbase::DateTime (velmora::app::*)(std::optional<int>);
  const struct {
    const char* name;
    Stamp stamp;
    std::vector<std::string> columns;
  } cases[] = {
      {"save_created", &velmora::app::save_created, {"FCREATED", "FUPDATED"}},
      {"save_updated", &velmora::app::save_updated, {"FUPDATED"}},
      {"save_deleted", &velmora::app::save_deleted, {"FDELETED", "FUPDATED"}},
      {"save_sync", &velmora::app::save_sync, {"FSYNC"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    make_table(kTabla,
               {text_column("CODIGO", 6), column("FCREATED", xbase::FieldType::datetime),
                column("FUPDATED", xbase::FieldType::datetime),
                column("FDELETED", xbase::FieldType::datetime),
                column("FSYNC", xbase::FieldType::datetime)},
               {{{"CODIGO", xbase::Value("A1")}}, {{"CODIGO", xbase::Value("A2")}}});
    xbase::Session& session = run_.session();
    open_at_second_row(session);
    EXPECT_EQ(((*run_.oapp).*c.stamp)(std::nullopt), moment());
    session.close_all();
    expect_stamps(2, c.columns, moment());
    expect_stamps(1, {}, moment());
  }
}

TEST_F(RecordStamps, AGivenSetBecomesCurrentAndStaysSo) {
  const int otro = run_.sessions.create();
  open_at_second_row(*run_.sessions.find(otro));
  ASSERT_EQ(run_.sessions.current_number(), 1);
  run_.oapp->save_created(otro);
  EXPECT_EQ(run_.sessions.current_number(), otro);
  run_.sessions.find(otro)->close_all();
  expect_stamps(2, {"FCREATED", "FUPDATED"}, moment());

  EXPECT_THROW(run_.oapp->save_sync(99), host::Error);
}

TEST_F(RecordStamps, WithoutASelectedTableNothingIsWrittenAndTheMomentIsReturned) {
  xbase::Session& session = run_.session();
  open_at_second_row(session);
  session.select(0);  // an empty work area
  EXPECT_EQ(run_.oapp->save_created(), moment());
  // At the end of the table there is no row to stamp either.
  session.select("articulos");
  session.current().go_bottom();
  session.current().skip();
  ASSERT_TRUE(session.current().eof());
  EXPECT_EQ(run_.oapp->save_updated(), moment());
  session.close_all();
  expect_stamps(1, {}, moment());
  expect_stamps(2, {}, moment());
}

class DocumentNumbers : public testsupport::RunFixture {
 protected:
  DocumentNumbers() {
    create_globals();
    make_table("C:\\Velmora\\ventas_comprobantes.dbf",
               {text_column("CODIGO", 3), text_column("NOMBRE", 20),
                column("PROXIMO", xbase::FieldType::numeric, 8)},
               {{{"CODIGO", xbase::Value("FA")}, {"NOMBRE", xbase::Value("Factura A")}},
                {{"CODIGO", xbase::Value("FB")}, {"NOMBRE", xbase::Value("Factura B")}},
                {{"CODIGO", xbase::Value("NC")}, {"NOMBRE", xbase::Value("Nota de crédito")}}});
    make_table("C:\\Velmora\\headventas.dbf", {text_column("TALON", 3), text_column("CODIGO", 8)},
               {{{"TALON", xbase::Value("FA")}, {"CODIGO", xbase::Value("00000012")}},
                {{"TALON", xbase::Value("FA")}, {"CODIGO", xbase::Value("00000007")}},
                {{"TALON", xbase::Value("fb ")}, {"CODIGO", xbase::Value("00000003")}},
                {{"TALON", xbase::Value("FB")}, {"CODIGO", xbase::Value("00000040")}}},
               {4});
  }
};

TEST_F(DocumentNumbers, EachTypeTakesOnePastItsHighestNumberDeletedDocumentsIncluded) {
  velmora::comprob(run_, 1).recalcular_siguiente_codigo();
  std::vector<long long> proximos;
  for (const auto& fila : column_values("C:\\Velmora\\ventas_comprobantes.dbf", "PROXIMO"))
    proximos.push_back(fila.value.as_decimal().to_int64().value_or(-1));
  EXPECT_EQ(proximos, (std::vector<long long>{13, 41, 1}));
  // The tables were opened for the call only.
  EXPECT_TRUE(run_.session().aliases().empty());
}

TEST_F(DocumentNumbers, TheApplicationObjectRaisesTheMissingSalesModule) {
  try {
    run_.oapp->recalcular_codigo_comprobantes();
    FAIL() << "no error";
  } catch (const host::Error& e) {
    EXPECT_EQ(e.code(), 1734);
    EXPECT_NE(std::string(e.what()).find("MODULO_VENTA"), std::string::npos);
  }
}

TEST_F(DocumentNumbers, TheApplicationObjectRecalculatesWithTheProductsSalesModule) {
  run_.tool->modulo_venta = 1;
  run_.oapp->recalcular_codigo_comprobantes();
  std::vector<long long> proximos;
  for (const auto& fila : column_values("C:\\Velmora\\ventas_comprobantes.dbf", "PROXIMO"))
    proximos.push_back(fila.value.as_decimal().to_int64().value_or(-1));
  EXPECT_EQ(proximos, (std::vector<long long>{13, 41, 1}));
}

// The manual opens through the desktop's opener, a real program found on PATH.
class UserManual : public testsupport::WindowsRun {
 protected:
  explicit UserManual(const std::string& toml = {}) : WindowsRun(toml) {
    original_path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
  }
  ~UserManual() override { setenv("PATH", original_path_.c_str(), 1); }

  // A folder with a fake "xdg-open" that records its argument, as the only PATH entry
  // besides the system's programs.
  std::string install_opener() {
    const std::string folder = bin_.path();
    const std::string script = folder + "/xdg-open";
    std::ofstream(script) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << folder << "/opened.tmp'\n"
                          << "mv '" << folder << "/opened.tmp' '" << folder << "/opened'\n";
    chmod(script.c_str(), 0700);
    setenv("PATH", (folder + ":/usr/bin:/bin").c_str(), 1);
    return folder + "/opened";
  }
  static std::string read_native(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  testsupport::TempDir bin_{"velmora-bin"};
  std::string original_path_;
};

class UserManualWithAddress : public UserManual {
 protected:
  UserManualWithAddress()
      : UserManual("[user_manual]\naddress = 'https://ayuda.velmora.invalid/manual'\n") {}
};

TEST_F(UserManualWithAddress, TheAddressGoesToTheOpenerWithoutAMessage) {
  const std::string opened = install_opener();
  oapp().abrir_manual_usuario();
  EXPECT_TRUE(eventually([&] { return !read_native(opened).empty(); }));
  EXPECT_EQ(read_native(opened), "https://ayuda.velmora.invalid/manual");
  EXPECT_TRUE(dialog_texts("message_box").empty());
}

TEST_F(UserManualWithAddress, NoOpenerShowsTheShellErrorNumber) {
  setenv("PATH", bin_.path().c_str(), 1);  // an empty folder
  oapp().abrir_manual_usuario();
  ASSERT_EQ(dialogs_.calls().size(), 1u);
  EXPECT_EQ(dialogs_.calls()[0].text, "ERROR Nº 31");
  EXPECT_EQ(dialogs_.calls()[0].code, 0);
  EXPECT_EQ(dialogs_.calls()[0].title, "");
}

TEST_F(UserManual, WithoutAnAddressTheShellFindsNothingToOpen) {
  install_opener();
  oapp().abrir_manual_usuario();
  EXPECT_EQ(dialog_texts("message_box"), (std::vector<std::string>{"ERROR Nº 2"}));
}

}  // namespace
