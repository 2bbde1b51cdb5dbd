#include "clases/ftp.h"

#include "clases/settings_text.h"
#include "host/error.h"
#include "host/host.h"
#include "host/win_path.h"
#include "net/error.h"
#include "net/ftp_account.h"
#include "net/ftp_session.h"
#include "run_context.h"
#include "ui/dialogs.h"

namespace velmora {
namespace {

namespace wp = host::winpath;

constexpr const char* kSinConexion =
    "Error.No se ha establecido conexión con el servidor ftp o ésta se perdio";

std::string without_trailing(std::string text, char c) {
  if (!text.empty() && text.back() == c) text.pop_back();
  return text;
}

// The file-name part of a remote path ("/a/b.zip" -> "b.zip").
std::string remote_file_name(std::string_view path) {
  auto cut = path.find_last_of("/\\");
  return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

}  // namespace

ftp::ftp(RunContext& run) : run_(run) {
  const auto& tool = run.settings.download_server;
  auto setting_or = [&](std::string_view key, const std::string& fallback) {
    auto value = oconfig_text(run.oconfig, key);
    return value && !value->empty() ? *value : fallback;
  };
  ftp_servidor_direccion = setting_or("ftp_servidor_direccion", tool.host);
  ftp_servidor_usuario = setting_or("ftp_servidor_usuario", tool.user);
  ftp_servidor_password = setting_or("ftp_servidor_password", tool.password.reveal());
  ftp_servidor_carpeta_envioprecios =
      oconfig_text(run.oconfig, "ftp_servidor_carpeta_envioprecios").value_or("");
  ftp_servidor_carpeta_central =
      oconfig_text(run.oconfig, "ftp_servidor_carpeta_central").value_or("");
  ftp_servidor_carpeta_sucursal =
      oconfig_text(run.oconfig, "ftp_servidor_carpeta_sucursal").value_or("");
  conexionhandle = 0;
  servidor_direccion = ftp_servidor_direccion;
  servidor_usuario = ftp_servidor_usuario;
  servidor_clave = ftp_servidor_password;
  cargarfunciones();
  ofile = true;  // the host's file system is always there
}

ftp::~ftp() = default;

void ftp::sin_conexion() {
  run_.dialogs.message_box(kSinConexion, ui::kIconExclamation, "Atención");
}

bool ftp::conexion_abrir() {
  conexion_cerrar();
  if (!run_.host.facts().internet) {
    run_.dialogs.message_box("No se puede detectar la conexión a Internet");
    return false;
  }
  handleopen = 1;
  try {
    net::FtpAccount account{servidor_direccion, run_.settings.download_server.port,
                            servidor_usuario, host::Secret(servidor_clave)};
    session_ =
        std::make_unique<net::FtpSession>(std::move(account), net::FtpOptions::from(run_.settings));
  } catch (const net::Error&) {
    handleopen = 0;
    conexionhandle = 0;
    return false;
  }
  conexionhandle = 1;
  return true;
}

void ftp::conexion_cerrar() {
  session_.reset();
  conexionhandle = 0;
  handleopen = 0;
}

std::int64_t ftp::fileupload(std::string_view tcarchivo, std::string_view tccarpeta) {
  const auto& files = run_.host.files();
  if (!files.file_exists(tcarchivo)) {
    run_.dialogs.message_box("Error.No se encuentra el archivo que intenta subir",
                             ui::kIconExclamation, "Atención");
    return sin_envio;
  }
  if (!conectado()) {
    sin_conexion();
    return sin_envio;
  }
  std::string folder = text::trim(tccarpeta);
  if (folder.empty() || folder.back() != '/') folder += '/';
  std::string name = wp::file_name(tcarchivo);
  std::uint64_t sent = 0;
  try {
    session_->put(files.native(tcarchivo), folder + name, sent);
  } catch (const net::Error& e) {
    if (e.code() == net::kLocalFile && sent == 0) return -1;
  } catch (const host::Error&) {
    return -1;
  }
  ultimo_upload_file = name;
  ultimo_upload_folder = folder;
  ultimo_upload_size = static_cast<std::int64_t>(sent);
  return ultimo_upload_size;
}

bool ftp::filedownload(std::string_view tcarchivo_remoto, std::string_view tccarpeta_local) {
  // The folder and the name are joined with one backslash, given with or without it.
  std::string folder = without_trailing(std::string(tccarpeta_local), '/');
  std::string local = wp::join(folder, remote_file_name(tcarchivo_remoto));
  int code = 0;
  std::string message;
  try {
    if (!conectado()) throw net::Error(6, "The handle is invalid.");
    session_->get(tcarchivo_remoto, run_.host.files().native(local), false);
    return true;
  } catch (const net::Error& e) {
    code = e.code();
    message = e.what();
  } catch (const host::Error& e) {
    code = e.code() > 0 ? e.code() : 3;
    message = e.what();
  }
  run_.dialogs.message_box(
      "System error has occurred.\rSystem Error code: " + std::to_string(code) +
          "\rSystem Error message: " + text::trim(message),
      ui::kIconInformation, "ERROR");
  return false;
}

bool ftp::filedelete(std::string_view tcarchivo) {
  if (tcarchivo.empty()) return false;
  if (!conectado()) {
    sin_conexion();
    return false;
  }
  try {
    session_->remove_file(tcarchivo);
    return true;
  } catch (const net::Error&) {
    return false;
  }
}

bool ftp::folderdelete(std::string_view tccarpeta) {
  std::string folder = without_trailing(std::string(tccarpeta), '\\');
  if (text::trim(folder).empty() || !conectado()) return false;
  try {
    session_->remove_folder(folder);
    return true;
  } catch (const net::Error&) {
    return false;
  }
}

bool ftp::crear_carpeta(std::string_view tccarpeta) {
  std::string folder = without_trailing(std::string(tccarpeta), '\\');
  if (text::trim(folder).empty() || !conectado()) return false;
  try {
    session_->make_folder(folder);
    return true;
  } catch (const net::Error&) {
    return false;
  }
}

void ftp::fijardirectorio(std::string_view tccarpeta) {
  if (!conectado()) return;
  try {
    session_->set_current_folder(tccarpeta);
  } catch (const net::Error&) {
  }
}

bool ftp::subir_archivo(std::string_view tcarchivo, std::string_view tccarpeta,
                        const ftp_callback& callback) {
  if (tcarchivo.empty()) {
    run_.dialogs.message_box("No indico el nombre del archivo");
    return false;
  }
  try {
    ftp_transfer library = ftp_transfer::cargar(run_);
    std::string url = url_subida(tcarchivo, tccarpeta);
    for (int attempt = 0; attempt < 3; ++attempt)
      if (library.FTPPut(tcarchivo, url, callback)) return true;
    run_.dialogs.message_box("Ocurrio un error y no se pudo subir el archivo " +
                             std::string(tcarchivo));
    return false;
  } catch (const std::exception& e) {
    run_.dialogs.message_box(e.what());
    return false;
  }
}

std::string ftp::url_subida(std::string_view tcarchivo, std::string_view tccarpeta) const {
  return "FTP://" + ftp_servidor_usuario + ":" + ftp_servidor_password + "@" +
         ftp_servidor_direccion + ":" + std::to_string(run_.settings.download_server.port) + "/" +
         net::ftp_url_path(tccarpeta) + "/" +
         net::ftp_url_name(wp::lower(wp::file_name(tcarchivo)));
}

bool ftp::verificar_ultimo_upload() {
  if (ultimo_upload_file.empty()) return false;
  const auto& files = run_.host.files();
  std::string folder;
  bool same = false;
  try {
    folder = wp::add_backslash(wp::join(files.current_folder(), run_.host.names().next()));
    files.make_folder(folder);
    if (conexion_abrir()) {
      std::string local = wp::join(folder, ultimo_upload_file);
      session_->get(ultimo_upload_folder + ultimo_upload_file, files.native(local), false);
      same = static_cast<std::int64_t>(files.file_size(local)) == ultimo_upload_size;
    }
  } catch (const std::exception&) {
    same = false;
  }
  conexion_cerrar();
  try {
    if (!folder.empty() && files.folder_exists(folder)) files.remove_folder(folder, true);
  } catch (const std::exception&) {
  }
  return same;
}

}  // namespace velmora
