// The error journal: one row per entry, the caller's work area and record kept.
#include "clases/errores.h"

#include "clases/text.h"
#include "run_fixture.h"

namespace {

using testsupport::column;
using testsupport::text_column;
using xbase::FieldType;
using xbase::Value;

constexpr const char* kErrores = "C:\\Velmora\\ERRORES.DBF";

class Errores : public testsupport::RunFixture {
 protected:
  void SetUp() override {
    create_globals();
    run_.tool->seteo();
    make_table(
        kErrores,
        {column("fecha", FieldType::datetime), column("nrolinea", FieldType::numeric, 6),
         column("nroerror", FieldType::numeric, 6), text_column("metodo", 60),
         text_column("mensaje", 200), text_column("lineacod", 200), text_column("coments", 200),
         text_column("lineconten", 200), text_column("programa", 60), text_column("parametro", 60)},
        {{{"metodo", Value("previa")}}, {{"metodo", Value("otra")}}});
    make_table("C:\\Velmora\\CLIENTES.DBF", {text_column("NOMBRE", 20)},
               {{{"NOMBRE", Value("a")}}});
  }

  std::string text(std::size_t row, const std::string& field) {
    return velmora::text::trim(column_values(kErrores, field).at(row).value.text());
  }

  velmora::errores journal_{run_};
};

TEST_F(Errores, ACaughtErrorIsWrittenWholeAndTheCallersSelectionKept) {
  xbase::Session& session = run_.session();
  xbase::OpenOptions shared;
  shared.exclusive = false;
  session.use("CLIENTES", shared);
  const int callers_area = session.selected_area();

  velmora::error_capturado e;
  e.numero = 1526;
  e.linea = 42;
  e.mensaje = "Connectivity error";
  e.linea_contenido = "=SQLEXEC(lnHandle, lcSql)";
  e.comentario = "probe";
  journal_.registrarerror_try(e, "webservices.probar", "servidor");

  EXPECT_EQ(session.selected_area(), callers_area);
  EXPECT_FALSE(session.used("ERRORES"));
  const auto rows = column_values(kErrores, "nroerror");
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[2].value.number(), xbase::Decimal(1526));
  EXPECT_EQ(column_values(kErrores, "nrolinea")[2].value.number(), xbase::Decimal(42));
  EXPECT_EQ(text(2, "metodo"), "");  // the routine was not known
  EXPECT_EQ(text(2, "mensaje"), "Connectivity error");
  EXPECT_EQ(text(2, "lineacod"), "=SQLEXEC(lnHandle, lcSql)");
  EXPECT_EQ(text(2, "lineconten"), "=SQLEXEC(lnHandle, lcSql)");
  EXPECT_EQ(text(2, "coments"), "probe");
  EXPECT_EQ(text(2, "programa"), "webservices.probar");
  EXPECT_EQ(text(2, "parametro"), "servidor");
  const xbase::DateTime fecha = column_values(kErrores, "fecha")[2].value.datetime();
  EXPECT_EQ(fecha, xbase::DateTime::from_parts({2027, 1, 1}, 10, 30, 0));
}

TEST_F(Errores, AJournalOpenAlreadyStaysOpenOnItsRecord) {
  xbase::Session& session = run_.session();
  xbase::OpenOptions shared;
  shared.exclusive = false;
  xbase::Table& held = session.use("ERRORES", shared);
  held.go_to(1);
  session.use("CLIENTES", shared);
  const int callers_area = session.selected_area();

  journal_.registrarerror();
  EXPECT_TRUE(session.used("ERRORES"));
  EXPECT_EQ(session.table("ERRORES").recno(), 1u);
  EXPECT_EQ(session.selected_area(), callers_area);
  EXPECT_EQ(session.table("ERRORES").record_count(), 3u);
  EXPECT_TRUE(message_texts().empty());
}

TEST_F(Errores, EntriesFromPlainValues) {
  journal_.registrar(9, std::string("app.calcular_venta"), 12, "ventas", "HEADVENTAS");
  journal_.registrarerror();
  EXPECT_EQ(text(2, "metodo"), "app.calcular_venta");
  EXPECT_EQ(text(2, "programa"), "ventas");
  EXPECT_EQ(text(2, "parametro"), "HEADVENTAS");
  EXPECT_EQ(text(2, "mensaje"), "");
  EXPECT_EQ(column_values(kErrores, "nroerror")[3].value.number(), xbase::Decimal(0));
  EXPECT_EQ(text(3, "metodo"), "");
}

TEST_F(Errores, AMissingJournal) {
  files().remove_file(kErrores);
  journal_.registrarerror_try({}, "x", "y");
  EXPECT_TRUE(message_texts().empty());
  journal_.registrarerror(1);
  ASSERT_EQ(message_texts().size(), 1u);
  EXPECT_EQ(dialogs_.calls()[0].code, 0);
  EXPECT_EQ(dialogs_.calls()[0].title, "");
}

}  // namespace
