#pragma once
// The run's globals: created by the entry, handed down to every class of the system, and
// released by the closing routine. Nothing here is a hidden global; whoever needs the run gets
// this object.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "formularios.h"
#include "xbase/session.h"

namespace host {
class Host;
class Settings;
}  // namespace host

namespace ui {
class Dialogs;
}

namespace velmora {

class app;
class herramientas;
class mysql;
class unidades_red;

struct RunContext {
  // The host and the dialogs outlive the run. The current folder of the host becomes the
  // default folder of the first set of open tables.
  RunContext(host::Host& host, ui::Dialogs& dialogs);
  RunContext(const RunContext&) = delete;
  RunContext& operator=(const RunContext&) = delete;
  ~RunContext();

  host::Host& host;
  ui::Dialogs& dialogs;
  const host::Settings& settings;  // the tool's settings (secrets, addresses)
  xbase::Sessions sessions;        // the sets of open tables of the run

  // Globals of the entry.
  std::unique_ptr<app> oapp;
  std::unique_ptr<herramientas> tool;
  std::optional<vacio> oconfig;  // false until the settings are loaded
  std::string pctiposistema = "lindaros";
  int pnsetup_tipo = 1;
  bool plesequipocentral = true;
  std::optional<std::string> pc_datos_servidor;  // "1" or "0" once decided
  std::string pcpuesto = "001";
  std::string cfilelog = "log_transicion.txt";
  std::string pccarpetadatoscliente;
  std::string cpathdesarrollo;  // the search path in force at start
  static constexpr std::string_view crlf = "\r\n";

  // Globals that only the product declares; the machine configuration fills the first, the
  // product's folder getter reads the next three.
  std::optional<std::string> pc_datos_puesto;
  // The earlier configuration layout's globals, which the company configuration fills.
  std::optional<std::string> pc_datos_pvfiscal;
  std::optional<std::string> pc_datos_nropv;
  std::optional<std::string> pc_datos_sucursal;
  std::optional<bool> plModoProduccion;
  std::optional<bool> plSimularModoProduccion;
  std::optional<std::string> pcCarpetaExeCliente;
  // The product's MySQL access object, which the full backup and its restore use; null while
  // the product has supplied none.
  std::unique_ptr<mysql> omysql;

  // Makes the network object that maps and tests the central machine's share; unset while
  // the network class is not part of the build.
  std::function<std::unique_ptr<unidades_red>(RunContext&)> crear_red;

  xbase::Session& session() { return sessions.current(); }
};

}  // namespace velmora
