#pragma once
// The wizard's installation steps on a temporary host: a wizard opened for a kind of run and
// role, the product's tables of a fresh data folder, and waits for the commands that are
// started without waiting.
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "clases/text.h"
#include "clases/wizard_fixture.h"

namespace testsupport {

inline const std::string kDatos = kPrograma + "data\\";

class WizardSteps : public WizardFixture {
 protected:
  explicit WizardSteps(TestHostOptions options = {}) : WizardFixture(std::move(options)) {}

  // The wizard as the start leaves it for this kind of run and role, the data folder on the
  // table search path of a central machine.
  std::unique_ptr<velmora::frmUPDATE> wizard(const std::string& tipo, bool central) {
    if (central) {
      files().make_folders(kDatos);
      run_.session().set_search_path(kDatos);
    }
    auto form = abrir_tipo(tipo, central);
    form->es_equipo_central = central;
    form->carpeta_actual_sistema(kPrograma);
    return form;
  }

  // The product's tables that the default records and the users fill, empty.
  void product_tables(const std::string& folder = kDatos) {
    using xbase::FieldType;
    files().make_folders(folder);
    make_table(folder + "USUARIOS.DBF",
               {text_column("CODIGO", 3), text_column("NOMBRE", 30), text_column("CLAVE", 100)},
               {});
    make_table(folder + "DEPOSITOS.DBF", {text_column("CODIGO", 3), text_column("NOMBRE", 30)}, {});
    make_table(
        folder + "LISTASDEPRECIOS.DBF",
        {text_column("CODIGO", 3), text_column("NOMBRE", 30), text_column("ABREV", 4),
         column("MOSTRAR", FieldType::logical, 1), column("FECHAHORA", FieldType::datetime, 8),
         column("TIPO_LISTA", FieldType::numeric, 2)},
        {});
    make_table(folder + "LISTAS_USUARIOS.DBF",
               {text_column("LISTA", 3), text_column("USUARIO", 3),
                column("FCREATED", FieldType::datetime, 8)},
               {});
    make_table(folder + "VENDEDORES.DBF", {text_column("CODIGO", 3), text_column("NOMBRE", 30)},
               {});
    make_table(
        folder + "ENTIDADES.DBF",
        {text_column("CODIGO", 3), text_column("NOMBRE", 30),
         column("TARJETA", FieldType::logical, 1), column("FCREATED", FieldType::datetime, 8)},
        {});
    make_table(
        folder + "TIPOTURNO.DBF",
        {text_column("CODIGO", 1), text_column("NOMBRE", 20),
         column("NROTURNO", FieldType::numeric, 2), column("FCREATED", FieldType::datetime, 8)},
        {});
  }

  // The trimmed texts of a column, rows marked deleted left out.
  std::vector<std::string> texts(const std::string& path, const std::string& field) {
    std::vector<std::string> out;
    for (const StoredRow& row : column_values(path, field))
      if (!row.deleted) out.push_back(velmora::text::trim(row.value.text()));
    return out;
  }

  bool logged(const std::string& line) {
    return log_bytes().find(" - " + line + "\r\n") != std::string::npos;
  }

  // Waits for something that a command started without waiting does on its own.
  static bool eventually(const std::function<bool()>& condition,
                         std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      if (condition()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return condition();
  }
};

}  // namespace testsupport
