// Helpers shared by the wizard's installation steps.
#include "wizard/update5_pasos.h"

#include <chrono>
#include <thread>

#include "host/batch/shell.h"
#include "host/codepage.h"
#include "host/error.h"
#include "host/host.h"
#include "host/win_path.h"
#include "run_context.h"
#include "ui/dialogs.h"
#include "wizard/update5.h"

namespace velmora {
namespace {

// Deletes the files directly inside a folder; its subfolders stay.
void vaciar_carpeta(const host::FileSystem& files, const std::string& carpeta) {
  for (const host::DirEntry& entrada : files.list(carpeta))
    if (!entrada.is_folder) files.remove_file(host::winpath::join(carpeta, entrada.name));
}

}  // namespace

std::string url_descarga(const frmUPDATE& form, std::string_view ruta) {
  return "FTP://" + form.ftpuser + ":" + form.ftppass.reveal() + "@" + form.ftphost +
         std::string(ruta);
}

void crear_o_vaciar_carpeta(const host::FileSystem& files, const std::string& carpeta) {
  if (files.folder_exists(carpeta))
    vaciar_carpeta(files, carpeta);
  else
    files.make_folders(carpeta);
}

void escribir_batch(const host::FileSystem& files, const std::string& ruta,
                    std::string_view lineas) {
  files.write_file(ruta, host::cp1252::from_utf8(lineas));
}

std::string linea_cd(std::string_view carpeta) {
  return " cd \"" + std::string(carpeta) + "\" \r\n";
}

int ejecutar_consola(frmUPDATE& form, const std::string& comando) {
  const host::batch::Shell shell(form.run().host);
  const host::ProcessResult corrida = shell.run_polled(
      comando, [&form] { form.run().dialogs.pump(); }, form.run().host.files().current_folder());
  if (!corrida.started) throw host::Error("No se pudo ejecutar " + comando + ": " + corrida.error);
  if (corrida.timed_out) throw host::Error("Tiempo agotado esperando a " + comando);
  return corrida.exit_code;
}

int ejecutar_oculto(frmUPDATE& form, const std::string& comando) {
  const host::batch::Shell shell(form.run().host);
  const host::ProcessResult corrida = shell.run(comando, form.run().host.files().current_folder());
  if (!corrida.started) throw host::Error("No se pudo ejecutar " + comando + ": " + corrida.error);
  if (corrida.timed_out) throw host::Error("Tiempo agotado esperando a " + comando);
  return corrida.exit_code;
}

void pausa(frmUPDATE& form, int segundos) {
  const auto fin = std::chrono::steady_clock::now() + std::chrono::seconds(segundos);
  while (std::chrono::steady_clock::now() < fin) {
    form.run().dialogs.pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

}  // namespace velmora
