// The users table: built-in users created once, logins by exact or contained name, codes that
// are never reused, and password resets.
#include "clases/usuario.h"

#include "clases/text.h"
#include "host/error.h"
#include "run_fixture.h"

namespace {

using testsupport::Row;
using testsupport::text_column;
using xbase::Value;

constexpr const char* kUsuarios = "C:\\Velmora\\data\\USUARIOS.DBF";

class Usuario : public testsupport::RunFixture {
 protected:
  void SetUp() override {
    register_cryptor();
    create_globals();
    files().make_folders("C:\\Velmora\\data");
    run_.session().set_search_path(".\\data");
    run_.tool->seteo();
  }

  void usuarios(const std::vector<std::tuple<std::string, std::string, std::string>>& rows,
                const std::vector<std::uint32_t>& deleted = {}) {
    std::vector<Row> table;
    for (const auto& [codigo, nombre, clave] : rows)
      table.push_back({{"CODIGO", Value(codigo)},
                       {"NOMBRE", Value(nombre)},
                       {"CLAVE", Value(encipher(clave))}});
    make_table(kUsuarios,
               {text_column("CODIGO", 3), text_column("NOMBRE", 30), text_column("CLAVE", 100)},
               table, deleted);
  }

  std::vector<std::string> column(const std::string& field) {
    std::vector<std::string> out;
    for (const auto& row : column_values(kUsuarios, field))
      out.push_back(velmora::text::trim(row.value.text()));
    return out;
  }

  std::string password_of(std::size_t row) {
    return velmora::cryp(run_).desencriptar(column("CLAVE").at(row));
  }

  const std::string& support() const { return test_host_.settings().support_password.reveal(); }
  const std::string& initial() const {
    return test_host_.settings().initial_user_password.reveal();
  }

  velmora::usuario u_{run_};
};

TEST_F(Usuario, BuiltInUsersAreCreatedOnceInOrder) {
  usuarios({});
  for (int pass = 0; pass < 2; ++pass) {
    u_.crear_usuario_luskwork();
    u_.crear_usuario_admin();
    u_.crear_usuario_operador();
  }
  EXPECT_EQ(column("CODIGO"), (std::vector<std::string>{"001", "002", "003"}));
  EXPECT_EQ(column("NOMBRE"), (std::vector<std::string>{"LUSKWORK", "ADMIN", "OPERADOR"}));
  EXPECT_EQ(password_of(0), support());
  EXPECT_EQ(password_of(1), initial());
  EXPECT_NE(column("CLAVE")[1], initial());
  EXPECT_TRUE(run_.session().aliases().empty());
}

TEST_F(Usuario, ANameThatContainsTheBuiltInNameCountsAsPresent) {
  usuarios({{"001", "SYSADMIN", "x"}});
  u_.crear_usuario_admin();
  EXPECT_EQ(column("NOMBRE"), (std::vector<std::string>{"SYSADMIN"}));
}

TEST_F(Usuario, TheNextCodeCountsDeletedRowsToo) {
  usuarios({{"041", "CAJERO", "x"}, {"050", "BORRADO", "x"}, {"abc", "RARO", "x"}}, {2});
  u_.crear_usuario_operador();
  EXPECT_EQ(column("CODIGO").back(), "051");
}

TEST_F(Usuario, TheCodeLimitStopsOnlyARowThatIsReallyNeeded) {
  struct Case {
    const char* what;
    std::vector<std::tuple<std::string, std::string, std::string>> rows;
    std::vector<std::uint32_t> deleted;
    bool raises;
    std::vector<std::string> codes;  // after crear_usuario_admin
  };
  const Case cases[] = {
      {"ADMIN holds 999", {{"999", "ADMIN", "x"}}, {}, false, {"999"}},
      {"a deleted row holds 999, ADMIN is there",
       {{"001", "ADMIN", "x"}, {"999", "BORRADO", "x"}},
       {2},
       false,
       {"001", "999"}},
      {"the last code is free", {{"998", "CAJERO", "x"}}, {}, false, {"998", "999"}},
      {"no code left for a new ADMIN", {{"999", "CAJERO", "x"}}, {}, true, {"999"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    usuarios(c.rows, c.deleted);
    if (c.raises)
      EXPECT_THROW(u_.crear_usuario_admin(), host::Error);
    else
      EXPECT_NO_THROW(u_.crear_usuario_admin());
    EXPECT_EQ(column("CODIGO"), c.codes);
    EXPECT_TRUE(run_.session().aliases().empty());
  }
}

TEST_F(Usuario, AnExactNameWinsOverALongerNameThatContainsIt) {
  usuarios({{"001", "ADRIANA", "adri"}, {"002", "ANA", "ana-clave"}});
  EXPECT_TRUE(u_.validar_usuario("ana", "ana-clave"));
  EXPECT_EQ(u_.usuario_id, "002");
  EXPECT_EQ(velmora::text::trim(u_.usuario_nombre), "ANA");
  EXPECT_TRUE(message_texts().empty());
}

TEST_F(Usuario, APartOfTheNameFindsTheFirstInNameOrder) {
  usuarios({{"001", "OPERADOR", "o"}, {"002", "ADMIN", "secreto"}});
  EXPECT_TRUE(u_.validar_usuario("adm", "secreto"));
  EXPECT_EQ(u_.usuario_id, "002");
  EXPECT_EQ(u_.usuario_nivel, 0);
}

TEST_F(Usuario, RefusedLogins) {
  usuarios({{"001", "ADMIN", "Secreto"}});
  struct Case {
    const char* name;
    const char* pass;
    const char* message;
  };
  for (const Case& c : {Case{"", "Secreto", "El usuario ingresado no existe "},
                        Case{"NADIE", "Secreto", "El usuario ingresado no existe "},
                        Case{"admin", "Secreto ", "La clave no es correcta "},
                        Case{"admin", "secreto", "La clave no es correcta "}}) {
    dialogs_.clear();
    EXPECT_FALSE(u_.validar_usuario(c.name, c.pass)) << c.name << "/" << c.pass;
    ASSERT_EQ(dialogs_.calls().size(), 1u);
    EXPECT_EQ(dialogs_.calls()[0].text, c.message);
    EXPECT_EQ(dialogs_.calls()[0].code, 48);
    EXPECT_EQ(dialogs_.calls()[0].title, "Acceso denegado");
  }
  EXPECT_EQ(u_.usuario_id, "001");  // kept after a wrong password
}

TEST_F(Usuario, LookupKeepsThePropertiesWhenNobodyMatches) {
  usuarios({{"007", "VENDEDOR", "v"}});
  EXPECT_TRUE(u_.obtener_datos_usuario("vend"));
  EXPECT_EQ(u_.usuario_id, "007");
  EXPECT_FALSE(u_.obtener_datos_usuario("nadie"));
  EXPECT_EQ(u_.usuario_id, "007");
}

TEST_F(Usuario, ProgrammerNames) {
  EXPECT_TRUE(u_.es_programador("  luskix "));
  EXPECT_TRUE(u_.es_programador("Luskwork"));
  EXPECT_FALSE(u_.es_programador("LUSKIX2"));
  EXPECT_FALSE(u_.es_programador(" "));
  EXPECT_EQ(message_texts(), (std::vector<std::string>{"Debe indicar el nombre de usuario"}));
}

TEST_F(Usuario, ResetsKeepTheSupportUsersPasswords) {
  usuarios({{"001", "LUSKWORK", "vieja"},
            {"002", "LUSKWORK2", "otra"},
            {"003", "XLUSKWORK", "x"},
            {"004", "CAJERO", "c"}});
  u_.reset_pass_luskwork();
  u_.reset_pass_all_users();
  EXPECT_EQ(password_of(0), support());
  EXPECT_EQ(password_of(1), "otra");
  EXPECT_EQ(password_of(2), initial());
  EXPECT_EQ(password_of(3), initial());
}

TEST_F(Usuario, WithoutTheTableTheErrorReachesTheCaller) {
  EXPECT_ANY_THROW(u_.crear_usuario_admin());
}

}  // namespace
