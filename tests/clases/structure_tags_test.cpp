// Index tags: the tag phase of an upgrade and the re-index.
#include <gtest/gtest.h>

#include "clases/dbf_etiquetas.h"
#include "clases/structure_fixture.h"
#include "xbase/session.h"

namespace testsupport {
namespace {

using velmora::estructuras::etiqueta;
using velmora::estructuras::indice_referencia;
using xbase::Value;

class StructureTags : public StructureFixture {
 protected:
  StructureTags() {
    release_ = sample_release();
    ship(release_);
    write_settings(files(), data("PARAMETROS.DBF"), release_.settings);
    write_table(files(), data("CLIENTES.DBF"), release_.specs_of("CLIENTES.DBF"),
                {{{"NOMBRE", Value("Zoe")}, {"ACTIVO", Value(true)}},
                 {{"NOMBRE", Value("ana")}, {"ACTIVO", Value(false)}},
                 {{"NOMBRE", Value("Ñandú")}, {"ACTIVO", Value(true)}}});
  }

  void tag(const std::string& table, indice_referencia tag) {
    tag.tabla = table;
    velmora::estructuras::tabla_indexada t(run_.session(), data(table), "ETIQUETAR", true);
    ASSERT_TRUE(t.construir_etiqueta(tag));
  }

  std::vector<etiqueta> tags_of(const std::string& table) {
    return velmora::estructuras::tabla_indexada(run_.session(), data(table), "LEER", false)
        .etiquetas();
  }

  static const etiqueta* find(const std::vector<etiqueta>& tags, const std::string& name) {
    for (const auto& t : tags) {
      if (t.nombre == name) return &t;
    }
    return nullptr;
  }

  ReleaseStructures release_;
};

indice_referencia ref(std::string tag, std::string key, std::string filter = "",
                      std::string collate = "MACHINE") {
  indice_referencia r;
  r.tag = std::move(tag);
  r.key = std::move(key);
  r.filter = std::move(filter);
  r.collate = std::move(collate);
  r.tagtype = "REGULAR";
  return r;
}

TEST_F(StructureTags, UnlistedTagsGoCaseOnlyKeysStayAndMissingFilteredTagsAreBuilt) {
  tag("CLIENTES.DBF", ref("CODIGO", "codigo"));
  tag("CLIENTES.DBF", ref("VIEJO", "NOMBRE"));

  upgrade();

  const auto tags = tags_of("CLIENTES.DBF");
  ASSERT_EQ(tags.size(), 2u);
  EXPECT_EQ(find(tags, "VIEJO"), nullptr);
  ASSERT_NE(find(tags, "CODIGO"), nullptr);
  EXPECT_EQ(find(tags, "CODIGO")->clave, "codigo");  // left alone, not rebuilt
  const etiqueta* nombre = find(tags, "NOMBRE");
  ASSERT_NE(nombre, nullptr);
  EXPECT_EQ(nombre->clave, "UPPER(NOMBRE)");
  EXPECT_EQ(nombre->filtro, "ACTIVO");
  EXPECT_EQ(nombre->intercalacion, "SPANISH");
}

TEST_F(StructureTags, ChangedTagsAreBuiltAgainAndATaglessTableGetsAllItsTags) {
  tag("CLIENTES.DBF", ref("NOMBRE", "NOMBRE", "", "MACHINE"));
  write_table(files(), data("ARTICULOS.DBF"), release_.specs_of("ARTICULOS.DBF"), {});

  upgrade();

  const auto clientes = tags_of("CLIENTES.DBF");
  const etiqueta* nombre = find(clientes, "NOMBRE");
  ASSERT_NE(nombre, nullptr);
  EXPECT_EQ(nombre->clave, "UPPER(NOMBRE)");
  EXPECT_EQ(nombre->intercalacion, "SPANISH");
  const auto articulos = tags_of("ARTICULOS.DBF");
  EXPECT_NE(find(articulos, "DESCRIP"), nullptr);
  EXPECT_NE(find(articulos, "ID"), nullptr);
}

TEST_F(StructureTags, ADroppedColumnTakesTheTagsOverItFirst) {
  write_table(files(), data("CLIENTES.DBF"),
              [&] {
                auto specs = release_.specs_of("CLIENTES.DBF");
                xbase::FieldSpec extra;
                extra.name = "ZONA";
                extra.width = 3;
                specs.push_back(extra);
                return specs;
              }(),
              {{{"NOMBRE", Value("Zoe")}, {"ZONA", Value("N")}}});
  tag("CLIENTES.DBF", ref("ZONA", "ZONA+NOMBRE"));

  upgrade();

  const auto tags = tags_of("CLIENTES.DBF");
  EXPECT_EQ(find(tags, "ZONA"), nullptr);
  EXPECT_NE(find(tags, "NOMBRE"), nullptr);
  EXPECT_EQ(log("actualizacion_err.txt"), "");
}

TEST_F(StructureTags, SpecialFilesKeepTheirTagsButAreReindexed) {
  write_table(files(), data("FUNCIONES.DBF"), release_.specs_of("FUNCIONES.DBF"),
              {{{"NOMBRE", Value("b")}}, {{"NOMBRE", Value("a")}}});
  tag("FUNCIONES.DBF", ref("PROPIO", "NOMBRE"));

  upgrade();
  EXPECT_NE(find(tags_of("FUNCIONES.DBF"), "PROPIO"), nullptr);

  EXPECT_FALSE(engine().reindexar_tablas());
  EXPECT_TRUE(engine().reindexar_tablas(kDataFolder));
  EXPECT_NE(find(tags_of("FUNCIONES.DBF"), "PROPIO"), nullptr);
}

TEST_F(StructureTags, ATableThatCannotBeOpenedIsLoggedAndTheOthersAreTagged) {
  write_table(files(), data("ARTICULOS.DBF"), release_.specs_of("ARTICULOS.DBF"), {});
  files().write_file(data("ARTICULOS.DBF"), "no es una tabla");

  upgrade();

  const std::string errors = log("actualizacion_err.txt");
  EXPECT_NE(errors.find("FASE 2 DE ACTUALIZAR ESTRUCTURAS .. INDICES"), std::string::npos);
  EXPECT_NE(errors.find(" tabla:" + data("ARTICULOS.DBF")), std::string::npos);
  EXPECT_NE(find(tags_of("CLIENTES.DBF"), "NOMBRE"), nullptr);
}

}  // namespace
}  // namespace testsupport

namespace testsupport {
namespace {

class StructureNewInstallationTags : public StructureFixture {};

TEST_F(StructureNewInstallationTags, CreatedTablesGetTheirListedTags) {
  ship(sample_release());

  engine().crear_tablas_nueva_instalacion(kDataFolder, kDownloadFolder, true);

  const auto tags =
      velmora::estructuras::tabla_indexada(run_.session(), data("CLIENTES.DBF"), "LEER", false)
          .etiquetas();
  ASSERT_EQ(tags.size(), 2u);
  EXPECT_EQ(tags[0].nombre, "CODIGO");
  EXPECT_EQ(tags[1].nombre, "NOMBRE");
  EXPECT_EQ(tags[1].filtro, "ACTIVO");
  EXPECT_EQ(tags[1].intercalacion, "SPANISH");
  EXPECT_EQ(tags[1].tipo, "REGULAR");
  EXPECT_EQ(tags[1].orden, "ASCENDING");
}

TEST_F(StructureNewInstallationTags, ReindexReportsATableItCouldNotRebuild) {
  ship(sample_release());
  engine().crear_tablas_nueva_instalacion(kDataFolder, kDownloadFolder, true);
  EXPECT_TRUE(engine().reindexar_tablas(kDataFolder));

  files().write_file(data("ROTA.DBF"), "no es una tabla");
  EXPECT_FALSE(engine().reindexar_tablas(kDataFolder));
  EXPECT_TRUE(run_.session().aliases().empty());
}

}  // namespace
}  // namespace testsupport
