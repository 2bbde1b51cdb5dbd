// The helper object: working environment, work-area names, folders and settings writes.
#include "herramientas.h"

#include "run_fixture.h"

namespace {

using testsupport::column;
using testsupport::text_column;
using xbase::FieldType;
using xbase::Value;

// tool_ is built on run_, which the base class has already constructed by then.
class Herramientas : public testsupport::RunFixture {
 protected:
  velmora::herramientas tool_{run_};
};

TEST_F(Herramientas, AliasesAreFreshAndThirteenCharactersLong) {
  const std::string a = tool_.generar_alias();
  const std::string b = tool_.generar_alias();
  EXPECT_NE(a, b);
  for (const std::string& alias : {a, b}) {
    EXPECT_EQ(alias.size(), 13u);
    // The prefix takes five of the thirteen characters, so eight are left to tell one alias from
    // another.
    EXPECT_EQ(alias.rfind("A002_", 0), 0u);
  }
}

TEST_F(Herramientas, WorkingEnvironmentGoesToTheSetInForce) {
  tool_.seteo();
  EXPECT_TRUE(run_.session().environment().deleted_hidden);
  EXPECT_FALSE(run_.session().environment().exact);  // prefix comparison
  EXPECT_EQ(run_.session().environment().lock_retries, 10);

  const int second = run_.sessions.create();
  // Given a number, seteo makes that set current and then applies the environment to it; without
  // one it works on the current set.
  tool_.seteo(second);
  EXPECT_EQ(run_.sessions.current_number(), second);
  EXPECT_TRUE(run_.session().environment().deleted_hidden);
  tool_.seteo(77);  // an unknown set keeps the current one
  EXPECT_EQ(run_.sessions.current_number(), second);
}

TEST_F(Herramientas, Folders) {
  host().facts().temp_folder = "C:\\Temp";
  EXPECT_EQ(tool_.obtener_carpeta_temporal(), "C:\\Temp");
  // This folder comes with its closing backslash, while the temporary folder is returned just as
  // the host gives it.
  EXPECT_EQ(tool_.get_exe_folder(), "C:\\Velmora\\");
}

TEST_F(Herramientas, WritesASettingIntoItsTypeColumnOnlyWhenTheRowIsThere) {
  // TIPO names the column that takes the value, C for text or N for numbers. The row "rara" has
  // type Z, for which there is no column, so its write is refused.
  make_table("C:\\Velmora\\PARAMETROS.DBF",
             {text_column("NOMBRE", 50), text_column("TIPO", 1), text_column("C", 50),
              column("N", FieldType::numeric, 10, 2)},
             {{{"NOMBRE", Value(" empresa_cuit ")}, {"TIPO", Value("C")}},
              {{"NOMBRE", Value("rara")}, {"TIPO", Value("Z")}}});
  tool_.seteo();
  // The names match although blanks and case differ on both sides.
  EXPECT_TRUE(tool_.parametro_escribir(" EMPRESA_CUIT", Value("20-1-3")));
  // The column is 50 wide and padded with blanks, so only the first six characters are compared.
  EXPECT_EQ(column_values("C:\\Velmora\\PARAMETROS.DBF", "C")[0].value.text().substr(0, 6),
            "20-1-3");
  EXPECT_FALSE(tool_.parametro_escribir("no_existe", Value("x")));
  EXPECT_FALSE(tool_.parametro_escribir("rara", Value("x")));
  // The table is closed again after the refused writes as well as the good one.
  EXPECT_FALSE(run_.session().used("parametros"));

  // A blank name is refused with a status message, unlike an unknown name, which only answers
  // false.
  EXPECT_FALSE(tool_.parametro_escribir("   ", Value("x")));
  ASSERT_FALSE(dialogs_.calls().empty());
  EXPECT_EQ(dialogs_.calls().back().kind, "status");
  EXPECT_EQ(dialogs_.calls().back().text, "ERROR DE PARAMETROS ");
  EXPECT_EQ(dialogs_.calls().back().code, 2);
}

}  // namespace
