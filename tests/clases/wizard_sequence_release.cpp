#include "wizard_sequence_release.h"

#include <tuple>
#include <vector>

#include "fixtures/ftp_harness.h"
#include "fixtures/release_builder.h"
#include "host/files.h"
#include "xbase/cdx/table_index.h"
#include "xbase/environment.h"
#include "xbase/table.h"

namespace testsupport {
namespace {

ReleaseStructures shop_release() {
  ReleaseStructures release = sample_release();
  auto table = [&](const std::string& name,
                   const std::vector<std::tuple<std::string, std::string, int>>& columns) {
    release.tables.push_back(name);
    for (const auto& [column, type, width] : columns)
      release.columns.push_back({name, column, type, width, 0, 0});
  };
  table("USUARIOS.DBF", {{"CODIGO", "C", 3}, {"NOMBRE", "C", 30}, {"CLAVE", "C", 100}});
  table("DEPOSITOS.DBF", {{"CODIGO", "C", 3}, {"NOMBRE", "C", 30}});
  table("LISTASDEPRECIOS.DBF", {{"CODIGO", "C", 3},
                                {"NOMBRE", "C", 30},
                                {"ABREV", "C", 4},
                                {"MOSTRAR", "L", 1},
                                {"FECHAHORA", "T", 8},
                                {"TIPO_LISTA", "N", 2}});
  table("LISTAS_USUARIOS.DBF", {{"LISTA", "C", 3}, {"USUARIO", "C", 3}, {"FCREATED", "T", 8}});
  table("VENDEDORES.DBF", {{"CODIGO", "C", 3}, {"NOMBRE", "C", 30}});
  table("ENTIDADES.DBF",
        {{"CODIGO", "C", 3}, {"NOMBRE", "C", 30}, {"TARJETA", "L", 1}, {"FCREATED", "T", 8}});
  table("TIPOTURNO.DBF",
        {{"CODIGO", "C", 1}, {"NOMBRE", "C", 20}, {"NROTURNO", "N", 2}, {"FCREATED", "T", 8}});
  release.settings.push_back({"mysql_habilitar", "L", xbase::Value(false)});
  return release;
}

}  // namespace

void publish_shop_release(const host::FileSystem& files, const FtpServer& ftp,
                          const std::string& release_folder, const std::string& scratch) {
  auto put = [&](const std::string& name, const std::string& bytes) {
    ftp.put("/" + release_folder + "/" + name, bytes);
  };
  put("velmora.exe", "new executable " + std::string(4000, 'x'));
  put("infover.dbf", "version table");
  put("infover.fpt", "version memo");
  files.make_folders(scratch);
  write_structures_archive(files, scratch + "estructuras.zip", shop_release());
  put("estructuras.zip", files.read_file(scratch + "estructuras.zip"));
  write_settings(
      files, scratch + "parametros.dbf",
      {{"mysql_habilitar", "L", xbase::Value(false)}, {"empresa", "C", xbase::Value("Velmora")}});
  {
    const xbase::Environment env = xbase::Environment::working();
    xbase::Table settings =
        xbase::Table::open(files, scratch + "parametros.dbf", xbase::OpenMode::exclusive, env);
    xbase::TagSpec nombre;
    nombre.name = "NOMBRE";
    nombre.key = "UPPER(NOMBRE)";
    xbase::TableIndex::attach(settings)->create_tag(settings, nombre);
    settings.close();
  }
  // The maker ships the table and its index; a memo file, if any, stays the data folder's.
  for (const char* extension : {".dbf", ".cdx"})
    ftp.put(std::string("/ftp/upload/transicion/parametros") + extension,
            files.read_file(scratch + "parametros" + extension));
  files.remove_folder(scratch, true);
}

void write_old_customers(const host::FileSystem& files, const std::string& path,
                         const std::string& nombre) {
  auto columns = sample_release().specs_of("CLIENTES.DBF");
  columns.pop_back();
  write_table(files, path, columns, {{{"NOMBRE", xbase::Value(nombre)}}});
}

void write_old_settings(const host::FileSystem& files, const std::string& path) {
  write_settings(
      files, path,
      {{"x", "C", xbase::Value("too short")}, {"mysql_habilitar", "L", xbase::Value(false)}});
}

void write_old_users(const host::FileSystem& files, const std::string& path,
                     const std::string& clave_cifrada) {
  auto text = [](const char* name, int width) {
    return xbase::FieldSpec{.name = name, .type = xbase::FieldType::character, .width = width};
  };
  write_table(files, path, {text("CODIGO", 3), text("NOMBRE", 30), text("CLAVE", 100)},
              {{{"CODIGO", xbase::Value("001")},
                {"NOMBRE", xbase::Value("CAJERO")},
                {"CLAVE", xbase::Value(clave_cifrada)}}});
}

}  // namespace testsupport
