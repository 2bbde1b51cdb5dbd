#pragma once
// The download server's client `ftp`: a session with the connection account (open, close,
// send in pieces, fetch, delete, make and remove folders, enter a folder) and the upload of one
// file through the FTP transfer library with the settings account, with tries.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "clases/ftp_transfer.h"

namespace net {
class FtpSession;
}

namespace velmora {

struct RunContext;

class ftp {
 public:
  // Init: both accounts from the settings object, else from the tool's settings.
  explicit ftp(RunContext& run);
  ftp(const ftp&) = delete;
  ftp& operator=(const ftp&) = delete;
  ~ftp();

  std::string carpetaorigen;
  std::string servidor_usuario;
  std::string servidor_clave;
  std::string servidor_direccion;
  int handleopen = 0;
  std::string filename_download;
  std::string filename_download_newname;
  int conexionhandle = 0;
  bool ofile = false;
  std::string ultimo_upload_folder;
  std::string ultimo_upload_file;
  std::int64_t ultimo_upload_size = 0;
  std::string ftp_servidor_direccion;
  std::string ftp_servidor_usuario;
  std::string ftp_servidor_password;
  std::string ftp_servidor_carpeta_envioprecios;
  std::string ftp_servidor_carpeta_central;
  std::string ftp_servidor_carpeta_sucursal;

  // What `fileupload` answers after one of its messages: never a byte count.
  static constexpr std::int64_t sin_envio = -2;

  bool conexion_abrir();
  void conexion_cerrar();
  // Bytes written; -1 when the local file cannot be opened.
  std::int64_t fileupload(std::string_view tcarchivo, std::string_view tccarpeta);
  bool filedownload(std::string_view tcarchivo_remoto, std::string_view tccarpeta_local);
  bool filedelete(std::string_view tcarchivo);
  bool folderdelete(std::string_view tccarpeta);
  bool crear_carpeta(std::string_view tccarpeta);
  void fijardirectorio(std::string_view tccarpeta);
  bool subir_archivo(std::string_view tcarchivo, std::string_view tccarpeta,
                     const ftp_callback& callback = {});
  // The address `subir_archivo` hands to the transfer library: the settings account, the
  // download server's port (21 unless the tool's settings say otherwise), the folder as given
  // and the file's name in lower case. It carries the password: never show or log it.
  std::string url_subida(std::string_view tcarchivo, std::string_view tccarpeta) const;
  bool verificar_ultimo_upload();
  void findfirstfile() {}
  void cargarfunciones() {}
  void Destroy() {}

 private:
  bool conectado() const { return conexionhandle != 0 && session_ != nullptr; }
  void sin_conexion();

  RunContext& run_;
  std::unique_ptr<net::FtpSession> session_;
};

}  // namespace velmora
