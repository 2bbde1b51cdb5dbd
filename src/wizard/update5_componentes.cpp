// The wizard's component steps: downloads from the maker's server with their progress line,
// unpacking, the MySQL ODBC driver, the runtime libraries, the program folder's component
// files, the three controls, the fonts, the SOAP toolkit and the encryption component.
#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

#include "clases/ftp_transfer.h"
#include "clases/text.h"
#include "clases/zip.h"
#include "host/error.h"
#include "host/host.h"
#include "host/state/fonts.h"
#include "host/state/packages.h"
#include "host/win_path.h"
#include "run_context.h"
#include "ui/dialogs.h"
#include "wizard/update5.h"
#include "wizard/update5_pasos.h"

namespace velmora {
namespace {

namespace wp = host::winpath;

constexpr std::string_view kCarpetaComponentes = "/ftp/upload/transicion/";
constexpr std::string_view kCarpetaDescargas = "/ftp/upload/";
constexpr std::string_view kPaqueteDriver = "mysql-connector-win32.zip";
constexpr std::string_view kCarpetaDriver = "mysql-connector-win32";

// The component files of the program folder, in the order they are looked for.
// mscomctl.ocx stands twice: a failed fetch of it is tried a second time.
constexpr std::string_view kComponentes[] = {
    "azip32.dll",       "aunzip32.dll",  "BarCodeLibrary.dll", "comctl32.ocx",
    "Fiscal051122.Ocx", "gdiplus.dll",   "mscomct2.ocx",       "mscomctl.ocx",
    "mscomctl.ocx",     "qrcodelib.dll", "ftptransfer.dll",    "Winfis.h",
    "winfis.lib",       "winfis32.bas",  "winfis32.dll",       "velmora_uninstall.exe"};

struct Control {
  std::string_view archivo;
  std::string_view progid;
};
constexpr Control kControles[] = {{"comctl32.ocx", "COMCTL.ProgCtrl.1"},
                                  {"mscomctl.ocx", "MSComctlLib.SBarCtrl.2"},
                                  {"Fiscal051122.Ocx", "HASAR.FISCAL.1"}};

constexpr std::string_view kClienteSoap = "MSSOAP.SoapClient30";
constexpr std::string_view kCifrador = "xitechcryptor.cryptor";

// How long a started installer is given to show its effect (the package installed, its class
// registered) before its step counts as failed; the wait ends as soon as the effect is there.
constexpr std::chrono::seconds kEsperaInstalador{5};
constexpr int kSegundosNotaDescarga = 3;

// Waits, keeping the window painted, until `hecho` holds or the installer's time is up.
bool esperar_efecto(frmUPDATE& form, const std::function<bool()>& hecho) {
  const auto fin = std::chrono::steady_clock::now() + kEsperaInstalador;
  while (!hecho()) {
    if (std::chrono::steady_clock::now() >= fin) return false;
    form.run().dialogs.pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

bool paquete_instalado(const host::Host& host, std::string_view nombre) {
  for (const std::string& instalado : host::state::installed_packages(host))
    if (wp::iequals(instalado, nombre)) return true;
  return false;
}

bool hay_fuentes(const host::FileSystem& files, const std::string& carpeta) {
  for (const host::DirEntry& entrada : files.list(carpeta, "*.ttf"))
    if (!entrada.is_folder) return true;
  return false;
}

}  // namespace

bool frmUPDATE::descargar_archivo(const std::string& archivo, const std::string& carpeta_destino) {
  registrar_log("Iniciando descarga del archivo " + archivo);
  const std::string url = url_descarga(*this, std::string(kCarpetaComponentes) + archivo);
  const std::string destino = carpeta_destino + archivo;
  bool respuesta = false;
  try {
    const ftp_transfer libreria = ftp_transfer::cargar(run_);
    for (int intento = 1; intento <= 3; ++intento) {
      respuesta = libreria.FTPGet(url, destino, [this](const ftp_progreso& progreso) {
        actualizar_estado_descarga("Descargando archivo ", progreso);
      });
      if (respuesta && run_.host.files().file_exists(destino)) {
        registrar_log("Se descargo correctamente el archivo " + archivo);
        break;
      }
      registrar_log("No se pudo descargar el archivo " + archivo + "... intentando nuevamente " +
                    std::to_string(intento));
    }
  } catch (const host::Error& error) {
    registrar_log(error.what());
  }
  return respuesta;
}

void frmUPDATE::actualizar_estado_descarga(const std::string& etiqueta,
                                           const ftp_progreso& progreso) {
  std::string linea = etiqueta + " ";
  if (progreso.nConnectTotalBytes > 0) {
    const double parte = 100.0 * static_cast<double>(progreso.nConnectBytesSoFar) /
                         static_cast<double>(progreso.nConnectTotalBytes);
    linea += std::to_string(std::lround(parte)) + " % completado ";
  }
  // A status note beside the status page, not its status text; it closes by itself once the
  // transfer has stopped calling.
  run_.dialogs.status(linea, kSegundosNotaDescarga);
  registrar_log(linea);
}

void frmUPDATE::descomprimir_archivo(const std::string& archivo, const std::string& carpeta_destino,
                                     bool mantener_estructura) {
  zip ozip(run_);
  std::string destino = carpeta_destino;
  if (destino.ends_with('\\')) destino.pop_back();
  ozip.archivozip = archivo;
  ozip.directoriodestino = destino;
  ozip.crear_carpeta_descomprimir = mantener_estructura;
  try {
    ozip.descomprimir();
  } catch (const host::Error& error) {
    registrar_log(error.what());
  }
}

void frmUPDATE::descargar_cliente_odbc(const std::string&) {
  const host::FileSystem& files = run_.host.files();
  carpeta_final_app_velmora = carpeta_actual_sistema();
  registrar_log("Iniciando descarga del cliente odbc de 32 bits");
  const std::string paquete = carpeta_actual_sistema() + std::string(kPaqueteDriver);
  const std::string carpeta =
      wp::add_backslash(wp::join(carpeta_final_app_velmora, std::string(kCarpetaDriver)));
  try {
    const ftp_transfer libreria = ftp_transfer::cargar(run_);
    const auto progreso = [this](std::string etiqueta) {
      return [this, etiqueta](const ftp_progreso& p) { actualizar_estado_descarga(etiqueta, p); };
    };
    const std::string url =
        url_descarga(*this, std::string(kCarpetaDescargas) + std::string(kPaqueteDriver));
    for (int intento = 1; intento <= 3; ++intento) {
      if (libreria.FTPGet(url, paquete, progreso("Descargando Cliente ODBC")) &&
          files.file_exists(paquete)) {
        registrar_log("Se descargo correctamente el cliente odbc de 32 bits");
        break;
      }
      registrar_log("No se pudo descargar el cliente odbc de 32 bits ... intentando nuevamente " +
                    std::to_string(intento));
    }

    try {
      crear_o_vaciar_carpeta(files, carpeta);
    } catch (const host::Error& error) {
      registrar_log(error.what());
    }
    if (files.folder_exists(carpeta))
      descomprimir_archivo(paquete, carpeta, true);
    else
      registrar_log("No se pudo crear la carpeta del cliente odbc 1");

    registrar_log("Iniciando descarga del instalador del cliente odbc de 32 bits");
    const std::string instalador = carpeta + "install.bat";
    const std::string url_instalador =
        url_descarga(*this, std::string(kCarpetaDescargas) + "transicion/Install.bat");
    for (int intento = 1; intento <= 3; ++intento) {
      if (libreria.FTPGet(url_instalador, instalador,
                          progreso("Descargando Instalador Cliente ODBC")) &&
          files.file_exists(instalador)) {
        registrar_log("Se descargo correctamente el instalador del cliente odbc de 32 bits");
        break;
      }
      registrar_log(
          "No se pudo descargar el instalador del cliente odbc de 32 bits ... intentando "
          "nuevamente " +
          std::to_string(intento));
    }
  } catch (const host::Error& error) {
    registrar_log(error.what());
  }
}

bool frmUPDATE::instalar_cliente_odbc() {
  descargar_cliente_odbc({});
  const std::string carpeta =
      wp::add_backslash(wp::join(carpeta_final_app_velmora, std::string(kCarpetaDriver)));
  bool instalado = false;
  try {
    registrar_log("Instalando el Cliente ODBC de 32 bits");
    if (ejecutar_consola(*this, "\"" + carpeta + "uninstall.bat\"") == 0)
      registrar_log("El cliente ODBC de 32 bits fue desinstalado correctamente");
    else
      registrar_log("El cliente ODBC de 32 bits no fue desinstalado");

    registrar_log("Instalando el Cliente ODBC de 32 bits");
    const int estado = ejecutar_consola(*this, "\"" + carpeta + "install.bat\"");
    switch (estado) {
      case 0:
        registrar_log("El cliente ODBC de 32 bits fue instalado correctamente");
        instalado = true;
        break;
      case 1: {
        const std::string aviso =
            "Could not find Connector/ODBC drivers. Have you run this script from the "
            "installation directory?";
        registrar_log(aviso);
        run_.dialogs.message_box(aviso, ui::kIconExclamation, "Error");
        break;
      }
      case 2: {
        const std::string aviso =
            "Could not find the MyODBC Installer utility. Run this script from the installation "
            "directory.";
        registrar_log(aviso);
        run_.dialogs.message_box(aviso);
        break;
      }
      case 3:
        registrar_log("El cliente ODBC de 32 bits ya se encuentra instalado");
        instalado = true;
        break;
      case 4:
        registrar_log("Could not register the driver.");
        run_.dialogs.message_box("Could not register the driver.");
        break;
      default:
        break;
    }
  } catch (const host::Error&) {
    registrar_log("Error al instalar el cliente ODBC");
    run_.dialogs.message_box("Error al instalar el cliente ODBC");
    instalado = false;
  }
  borrar_archivo_cliente_odbc();
  return instalado;
}

void frmUPDATE::borrar_archivo_cliente_odbc() {
  const std::string paquete = carpeta_final_app_velmora + std::string(kPaqueteDriver);
  try {
    if (run_.host.files().file_exists(paquete)) run_.host.files().remove_file(paquete);
  } catch (const host::Error& error) {
    registrar_log(error.what());
  }
}

bool frmUPDATE::verificar_descargar_componentes(const std::string&, const std::string&) {
  const host::FileSystem& files = run_.host.files();
  const std::string carpeta = carpeta_actual_sistema();
  const auto buscar = [&](std::string_view nombre) {
    const std::string archivo(nombre);
    if (files.file_exists(carpeta + archivo)) return;
    descargar_archivo(archivo, carpeta);
    if (!files.file_exists(carpeta + archivo)) registrar_log(" Falta libreria " + archivo);
  };

  for (std::string_view instalador : {"vcredist_x86.exe", "vcredist_x64.exe"}) buscar(instalador);
  vcredist_instalar_silent("x86");
  vcredist_instalar_silent("x64");

  for (std::string_view componente : kComponentes) buscar(componente);

  for (const Control& control : kControles) {
    if (!files.file_exists(std::string(control.archivo))) continue;
    if (run_.host.com().is_registered(control.progid)) continue;
    const std::string archivo(control.archivo);
    if (registrar_ocx_dll(carpeta + archivo))
      registrar_log("Se registro exitosamente " + archivo);
    else
      registrar_log(" No se pudo registrar " + archivo);
  }

  fuentes_descargar();
  fuentes_descomprimir();
  fuentes_instalar();
  verificar_soap();
  return true;
}

bool frmUPDATE::registrar_ocx_dll(const std::string& archivo) {
  try {
    return host::state::self_register(run_.host, archivo) == 0;
  } catch (const host::Error&) {
    return false;
  }
}

bool frmUPDATE::vcredist_instalar_silent(const std::string& plataforma) {
  const std::string nombre = "Visual C++ 2010 Redistributable (" + plataforma + " - 32 bits)";
  try {
    registrar_log("Instalando " + nombre);
    const std::string batch = carpeta_actual_sistema() + "vcredist_" + plataforma + "_install.bat";
    escribir_batch(
        run_.host.files(), batch,
        linea_cd(carpeta_actual_sistema()) + " start vcredist_" + plataforma + ".exe /q \r\n");
    // The batch only starts the installer: the step has worked once the package is there.
    const bool iniciado =
        ejecutar_consola(*this, "\"" + batch + "\"") == 0 &&
        run_.host.files().file_exists(carpeta_actual_sistema() + "vcredist_" + plataforma + ".exe");
    if (iniciado && esperar_efecto(*this, [&] {
          return paquete_instalado(run_.host, "vcredist_" + plataforma);
        }))
      registrar_log(nombre + "instalado correctamente");
    else
      registrar_log(nombre + "no se instalo");
  } catch (const std::exception& error) {
    registrar_log("Error al intentar instalar " + nombre + " " + error.what());
    return false;
  }
  return true;
}

void frmUPDATE::fuentes_descargar() {
  const std::string carpeta = carpeta_actual_sistema() + "tmp\\";
  if (descargar_archivo("fuentes.zip", carpeta) &&
      run_.host.files().file_exists(carpeta + "fuentes.zip"))
    registrar_log("Se descargo el archivo de fuentes");
  else
    registrar_log("No se descargo el archivo de fuentes");
}

void frmUPDATE::fuentes_descomprimir() {
  descomprimir_archivo(carpeta_actual_sistema() + "tmp\\fuentes.zip",
                       carpeta_actual_sistema() + "tmp", false);
  if (hay_fuentes(run_.host.files(), carpeta_actual_sistema() + "tmp\\"))
    registrar_log("Se descomprimio el archivo de fuentes");
  else
    registrar_log("No se descomprimio el archivo de fuentes");
}

void frmUPDATE::fuentes_instalar() {
  const host::FileSystem& files = run_.host.files();
  const std::string carpeta = carpeta_actual_sistema() + "tmp\\";
  try {
    int agregadas = 0;
    for (const host::DirEntry& fuente : files.list(carpeta, "*.ttf")) {
      if (fuente.is_folder) continue;
      if (host::state::add_font_resource(run_.host, carpeta + fuente.name) > 0) {
        registrar_log("Se agrego la fuente " + fuente.name);
        ++agregadas;
      } else {
        registrar_log("No se pudo agregar la fuente " + fuente.name);
      }
      pausa(*this, 1);
    }
    registrar_log(agregadas > 0 ? "Se instalaron las fuentes " : "No se instalaron las fuentes ");
    if (files.file_exists(carpeta + "fuentes.zip")) files.remove_file(carpeta + "fuentes.zip");
    for (const host::DirEntry& fuente : files.list(carpeta, "*.ttf"))
      if (!fuente.is_folder) files.remove_file(carpeta + fuente.name);
  } catch (const host::Error&) {
    registrar_log("Ocurrio un error al intentar instalar las fuentes ");
  }
}

bool frmUPDATE::verificar_soap() {
  if (run_.host.com().is_registered(kClienteSoap)) return true;
  registrar_log("Falta libreria de comunicacion web ");
  soap_descargar();
  soap_descomprimir();
  soap_instalar();
  return false;
}

bool frmUPDATE::soap_descargar() {
  const std::string destino = carpeta_actual_sistema() + "soap.zip";
  try {
    const ftp_transfer libreria = ftp_transfer::cargar(run_);
    const bool respuesta = libreria.FTPGet(
        url_descarga(*this, std::string(kCarpetaComponentes) + "soap.zip"), destino, {});
    return respuesta && run_.host.files().file_exists(destino);
  } catch (const host::Error&) {
    return false;
  }
}

void frmUPDATE::soap_descomprimir() {
  descomprimir_archivo(carpeta_actual_sistema() + "soap.zip", carpeta_actual_sistema(), false);
  if (run_.host.files().file_exists(carpeta_actual_sistema() + "soapsdk.msi"))
    registrar_log("Se descomprimio soap");
  else
    registrar_log("No se descomprimio soap");
}

void frmUPDATE::soap_instalar() {
  try {
    registrar_log("Instalando SOAP Toolkit");
    const std::string batch = carpeta_actual_sistema() + "soap_install.bat";
    escribir_batch(run_.host.files(), batch,
                   linea_cd(carpeta_actual_sistema()) + " start soapsdk.msi /passive /quiet \r\n");
    const int estado = ejecutar_oculto(*this, "\"" + batch + "\"");
    // The batch only starts the installer: the toolkit is there once its client can be made.
    const bool instalado =
        estado == 0 && run_.host.files().file_exists(carpeta_actual_sistema() + "soapsdk.msi") &&
        esperar_efecto(*this, [this] { return run_.host.com().is_registered(kClienteSoap); });
    if (instalado)
      registrar_log("SOAP Toolkit fue instalado correctamente");
    else
      registrar_log("Hubo un error en la instalación. Código: " + std::to_string(estado));
  } catch (const std::exception& error) {
    registrar_log(std::string("Error al intentar instalar soap ") + error.what());
  }
}

void frmUPDATE::verificar_xitech() {
  if (run_.host.com().is_registered(kCifrador)) return;
  if (!xitech_descargar()) {
    registrar_log("Error al descargar libreria de encriptado");
    return;
  }
  registrar_log("Se descargo libreria de encriptado correctamente");
  if (xitech_instalar_silent())
    registrar_log("Se registro libreria de encriptado correctamente");
  else
    registrar_log("Error al registrar libreria de encriptado");
}

bool frmUPDATE::xitech_descargar() {
  const std::string carpeta = wp::add_backslash(text::trim(carpeta_actual_sistema()));
  try {
    const ftp_transfer libreria = ftp_transfer::cargar(run_);
    const auto progreso = [this](const ftp_progreso& p) {
      actualizar_estado_descarga("Descargando Libreria de encriptado", p);
    };
    const bool exe =
        libreria.FTPGet(url_descarga(*this, std::string(kCarpetaComponentes) + "cryptor.exe"),
                        carpeta + "cryptor.exe", progreso);
    const bool xcb =
        libreria.FTPGet(url_descarga(*this, std::string(kCarpetaComponentes) + "cryptor.xcb"),
                        carpeta + "cryptor.xcb", progreso);
    return exe && xcb && run_.host.files().file_exists(carpeta + "cryptor.exe");
  } catch (const host::Error& error) {
    registrar_log(error.what());
    return false;
  }
}

bool frmUPDATE::xitech_instalar_silent() {
  try {
    registrar_log("Instalando Xitech silenciosamente");
    const std::string batch = carpeta_actual_sistema() + "xitech_install.bat";
    escribir_batch(run_.host.files(), batch,
                   linea_cd(carpeta_actual_sistema()) + " start cryptor.exe /s \r\n");
    ejecutar_oculto(*this, "\"" + batch + "\"");
    pausa(*this, 3);
    run_.host.com().require(kCifrador);
    registrar_log("Xitech instalado correctamente");
    return true;
  } catch (const std::exception& error) {
    registrar_log(std::string("Error al intentar instalar xitech ") + error.what());
    return false;
  }
}

}  // namespace velmora
