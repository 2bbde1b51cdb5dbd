#pragma once
// Helpers shared by the wizard's installation steps (components and database server).
#include <string>
#include <string_view>

namespace host {
class FileSystem;
}

namespace velmora {

class frmUPDATE;

// "FTP://user:password@host" + the server path: the form the transfer library takes. The
// password stands only here, never in a log line.
std::string url_descarga(const frmUPDATE& form, std::string_view ruta);

// Makes the folder, or deletes the files directly inside it when it exists (subfolders stay).
void crear_o_vaciar_carpeta(const host::FileSystem& files, const std::string& carpeta);

// Writes a batch file afresh, in code page 1252 as cmd reads them: a batch that an earlier run
// left is never run again with its lines.
void escribir_batch(const host::FileSystem& files, const std::string& ruta,
                    std::string_view lineas);

// The line that moves a silent install's batch into a folder: ` cd "folder" ` and CR LF.
std::string linea_cd(std::string_view carpeta);

// Runs a command line in a console and polls to its end while window events go on being
// processed, in the host's current folder. Its exit status; host::Error when it could not be
// started or did not end in time.
int ejecutar_consola(frmUPDATE& form, const std::string& comando);

// Runs a command line hidden and waits for it; its exit status, host::Error as above.
int ejecutar_oculto(frmUPDATE& form, const std::string& comando);

// A pause that keeps the window painted.
void pausa(frmUPDATE& form, int segundos);

}  // namespace velmora
