// The settings rows: reference rows added, users' values kept, retired rows marked deleted.
#include <gtest/gtest.h>

#include "clases/structure_fixture.h"

namespace testsupport {
namespace {

using xbase::Value;

class StructureSettings : public StructureFixture {
 protected:
  StructureSettings() {
    ReleaseStructures release;
    // The type letter is also the name of the column that holds the value: usa_mysql is read back
    // from L, tasa_iva from B and leyenda_factura from H.
    release.settings = {
        {"empresa_cuit", "C", Value("20-12345678-9")},
        {"usa_mysql", "L", Value(true)},
        {"tasa_iva", "B", Value(21.0)},
        {"leyenda_factura", "H", Value("Gracias por su compra")},
    };
    ship(release);
    write_settings(files(), data("PARAMETROS.DBF"),
                   {
                       {"EMPRESA_CUIT  ", "C", Value("30-99999999-1")},
                       {"nombre_viejo", "C", Value("valor del usuario")},
                       {"puesto_001_carpeta_sistema", "C", Value("C:\\Velmora\\bkp_precios\\")},
                       {"usa_mysql", "L", Value(false)},
                       {"puesto_x_carpeta_sistema", "C", Value("no es de un puesto")},
                   });
    // A name whose only row is deleted counts as missing.
    xbase::Environment env;
    xbase::Table table =
        xbase::Table::open(files(), data("PARAMETROS.DBF"), xbase::OpenMode::exclusive, env);
    // Record 4 is usa_mysql, which the tests see as rows[3] because their indexes start at 0.
    table.go_to(4);
    table.mark_deleted();
    table.close();
  }

  struct Setting {
    std::string name;
    bool deleted;
    std::string type;
  };
  std::vector<Setting> settings() {
    std::vector<Setting> out;
    for (const auto& row : rows_of(data("PARAMETROS.DBF"))) {
      // Character fields are stored padded to their width, so the name is trimmed before it is
      // compared.
      out.push_back({velmora::text::trim(row.values.at("NOMBRE").text()), row.deleted,
                     row.values.at("TIPO").text()});
    }
    return out;
  }
  std::string c_value(std::size_t index) {
    return velmora::text::trim(rows_of(data("PARAMETROS.DBF")).at(index).values.at("C").text());
  }
};

TEST_F(StructureSettings, UpgradeAddsMissingRowsKeepsValuesAndRetiresTheRest) {
  engine().actualizar_parametros(kDataFolder, kDownloadFolder, true);

  const auto rows = settings();
  // Five installed rows plus three added ones: usa_mysql, tasa_iva and leyenda_factura. The
  // reference's empresa_cuit adds nothing, because it matches the first row despite the letter
  // case and the trailing blanks.
  ASSERT_EQ(rows.size(), 8u);
  EXPECT_EQ(rows[0].name, "EMPRESA_CUIT");
  EXPECT_FALSE(rows[0].deleted);
  EXPECT_EQ(c_value(0), "30-99999999-1");  // the user's value stays
  EXPECT_TRUE(rows[1].deleted);            // no longer in the reference
  // This name is not in the reference either, but its number 001 marks it as a workstation's row
  // and keeps it, while puesto_x below is retired.
  EXPECT_EQ(rows[2].name, "puesto_001_carpeta_sistema");
  EXPECT_FALSE(rows[2].deleted);  // written by the product at run time
  EXPECT_TRUE(rows[3].deleted);
  EXPECT_TRUE(rows[4].deleted);  // not a workstation number
  EXPECT_EQ(rows[5].name, "usa_mysql");
  EXPECT_FALSE(rows[5].deleted);
  EXPECT_EQ(rows[5].type, "L");
  // The deleted row is not brought back: a new one is added with the reference's value, true, and
  // not the false the old row held.
  EXPECT_EQ(rows_of(data("PARAMETROS.DBF"))[5].values.at("L"), Value(true));
  EXPECT_EQ(rows[6].name, "tasa_iva");
  EXPECT_EQ(rows_of(data("PARAMETROS.DBF"))[6].values.at("B"), Value(21.0));
  EXPECT_EQ(rows[7].name, "leyenda_factura");
  EXPECT_EQ(rows_of(data("PARAMETROS.DBF"))[7].values.at("H"), Value("Gracias por su compra"));
  EXPECT_TRUE(message_boxes().empty());

  // A second upgrade must find nothing to do. The table and its memo file are compared byte by
  // byte, so even a rewrite with equal values but a different layout would show.
  const std::string settled = files().read_file(data("PARAMETROS.DBF"));
  const std::string memo = files().read_file(data("PARAMETROS.FPT"));
  engine().actualizar_parametros(kDataFolder, kDownloadFolder, true);
  EXPECT_TRUE(files().read_file(data("PARAMETROS.DBF")) == settled);
  EXPECT_TRUE(files().read_file(data("PARAMETROS.FPT")) == memo);
}

TEST_F(StructureSettings, NewInstallationOnlyAdds) {
  // The same three rows are added, but nothing is retired: nombre_viejo and
  // puesto_x_carpeta_sistema, both deleted by an upgrade, stay live.
  engine().crear_parametros(kDataFolder, kDownloadFolder, true);

  const auto rows = settings();
  ASSERT_EQ(rows.size(), 8u);
  EXPECT_FALSE(rows[1].deleted);
  EXPECT_FALSE(rows[4].deleted);
}

TEST_F(StructureSettings, AMissingReferenceIsShownAndFailsThePhase) {
  files().remove_file(std::string(kDownloadFolder) + "PARAMETROS2.DBF");
  const std::string before = files().read_file(data("PARAMETROS.DBF"));

  // Called directly, the phase shows its message box and still throws, so the caller learns of the
  // failure. The user's table must be unchanged and both aliases closed by then.
  EXPECT_ANY_THROW(engine().actualizar_parametros(kDataFolder, kDownloadFolder, true));

  ASSERT_EQ(message_boxes().size(), 1u);
  EXPECT_EQ(message_boxes()[0].code, 0);
  EXPECT_TRUE(files().read_file(data("PARAMETROS.DBF")) == before);
  EXPECT_FALSE(run_.session().used("PARAM_EXE"));
  EXPECT_FALSE(run_.session().used("PARAM_VIEJO"));
}

TEST_F(StructureSettings, TheDriverReportsAFailedSettingsPhaseInOneBlock) {
  files().remove_file(std::string(kDownloadFolder) + "PARAMETROS2.DBF");

  // Unlike the direct call, the driver lets no exception out; the failure ends up in the log.
  engine().actualizar_estructuras_tablas(kDataFolder, kDownloadFolder, true);

  const std::string errors = log("actualizacion_err.txt");
  const std::string block = "FASE 3 DE ACTUALIZAR ESTRUCTURAS .. PARAMETROS";
  // The search runs from the end, so anything logged earlier does not disturb the comparison.
  const auto at = errors.rfind(block);
  ASSERT_NE(at, std::string::npos);
  const std::string path = std::string(kDownloadFolder) + "PARAMETROS2.DBF";
  // The rest of the log is compared from the block's start to its end, so nothing may follow it.
  // The parts are joined without line breaks: heading, message text, path and the USE command.
  EXPECT_EQ(errors.substr(at), block + message_boxes().back().text + path + "USE " + path +
                                   " SHARED AGAIN ALIAS PARAM_EXE");
}

}  // namespace
}  // namespace testsupport
