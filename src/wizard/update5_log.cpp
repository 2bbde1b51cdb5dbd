// The wizard's three indicators: the log file shown whole in Edit1, the status text and the
// progress bar; and the size helpers of the form.
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>

#include "host/codepage.h"
#include "host/error.h"
#include "host/files.h"
#include "host/host.h"
#include "host/text_log.h"
#include "host/win_path.h"
#include "run_context.h"
#include "wizard/update5.h"

namespace velmora {
namespace {

constexpr double kMega = 1024.0 * 1024.0;

// "05/03/2025 14:10:00"
std::string sello(const host::DateTime& t) {
  char out[32];
  std::snprintf(out, sizeof out, "%02d/%02d/%04d %02d:%02d:%02d", t.day, t.month, t.year, t.hour,
                t.minute, t.second);
  return out;
}

}  // namespace

std::string frmUPDATE::ruta_log() const {
  // Without a folder the log is the one in the current default folder.
  if (carpeta_actual_sistema_.empty()) return std::string(archivo_log);
  return host::winpath::add_backslash(carpeta_actual_sistema_) + std::string(archivo_log);
}

void frmUPDATE::registrar_log(const std::string& cMensaje) {
  const std::string linea = sello(run_.host.clock().now()) + " - " + cMensaje + "\r\n";
  // A log that cannot be written is left unwritten; the run goes on.
  host::append_text(run_.host.files(), ruta_log(), linea);
  show_log_file();
}

// Edit1 shows the whole file. When it already shows the start of this file, only what was
// written since is read and added: the same text as reading it all, without the cost of
// reading and laying out every line again after each one.
void frmUPDATE::show_log_file() {
  const std::string ruta = ruta_log();
  try {
    if (agregar_lo_nuevo(ruta)) return;
    mostrar_log(run_.host.files().read_file(ruta), ruta);
  } catch (const host::Error&) {
    // The box keeps what it showed.
  }
}

bool frmUPDATE::agregar_lo_nuevo(const std::string& ruta) {
  log_mostrado& m = log_mostrado_;
  if (m.bytes == 0 || m.ruta != ruta) return false;
  const std::string leido = run_.host.files().read_file_from(ruta, m.bytes - m.final.size());
  // Another file of that name, or one that lost what was shown.
  if (!leido.starts_with(m.final)) return false;
  const std::string_view nuevo = std::string_view(leido).substr(m.final.size());
  // A line end split between two looks reads as one line end only when read whole.
  if (nuevo.starts_with('\n') && m.final.ends_with('\r')) return false;
  if (!nuevo.empty()) {
    QTextDocument* documento = edit1_->document();
    const bool deshacer = documento->isUndoRedoEnabled();
    documento->setUndoRedoEnabled(false);
    QTextCursor fin(documento);
    fin.movePosition(QTextCursor::End);
    fin.insertText(QString::fromStdString(host::cp1252::to_utf8(nuevo)));
    documento->setUndoRedoEnabled(deshacer);
    m.bytes += nuevo.size();
    m.final = leido.substr(leido.size() - std::min<std::size_t>(leido.size(), 64));
  }
  edit1_->moveCursor(QTextCursor::End);
  edit1_->ensureCursorVisible();
  edit1_->repaint();
  return true;
}

void frmUPDATE::mostrar_log(const std::string& contenido, const std::string& ruta) {
  if (contenido.empty()) return;
  edit1_->setPlainText(QString::fromStdString(host::cp1252::to_utf8(contenido)));
  edit1_->moveCursor(QTextCursor::End);
  edit1_->ensureCursorVisible();
  edit1_->repaint();
  log_mostrado_ = {
      ruta, contenido.size(),
      contenido.substr(contenido.size() - std::min<std::size_t>(contenido.size(), 64))};
}

void frmUPDATE::mostrar_estado(const std::string& tcmensaje, std::optional<int>) {
  lblmensaje_->setVisible(true);
  lblmensaje_->setText(QString::fromStdString(tcmensaje));
  try {
    registrar_log(tcmensaje);
  } catch (...) {
    // A status text never stops the step that shows it.
  }
}

void frmUPDATE::registrar_progreso(std::optional<int> tnPorcentajeCompletado) {
  if (!tnPorcentajeCompletado || *tnPorcentajeCompletado == 0) return;
  barra_progreso_->setValue(std::min(*tnPorcentajeCompletado, barra_progreso_->maximum()));
}

double frmUPDATE::getfoldersize(const std::string& tcFolderPath) const {
  const host::FileSystem& files = run_.host.files();
  try {
    if (!files.folder_exists(tcFolderPath)) return -1;
  } catch (const host::Error&) {
    return -1;
  }
  std::uintmax_t bytes = 0;
  std::vector<std::string> subcarpetas;
  for (const host::DirEntry& e : files.list(tcFolderPath)) {
    if (e.is_folder)
      subcarpetas.push_back(host::winpath::join(tcFolderPath, e.name));
    else
      bytes += e.size;
  }
  return static_cast<double>(bytes + getsubfoldersize(subcarpetas)) / kMega;
}

std::uintmax_t frmUPDATE::getsubfoldersize(const std::vector<std::string>& subcarpetas) const {
  const host::FileSystem& files = run_.host.files();
  std::uintmax_t bytes = 0;
  for (const std::string& carpeta : subcarpetas) {
    std::vector<std::string> hijas;
    for (const host::DirEntry& e : files.list(carpeta)) {
      if (e.is_folder)
        hijas.push_back(host::winpath::join(carpeta, e.name));
      else
        bytes += e.size;
    }
    bytes += getsubfoldersize(hijas);
  }
  return bytes;
}

double frmUPDATE::getfreespace(const std::string& tcDrive) const {
  const std::string unidad = host::winpath::add_backslash(tcDrive);
  const host::FileSystem& files = run_.host.files();
  try {
    if (!files.folder_exists(unidad)) return -1;
    return static_cast<double>(files.free_space(unidad)) / kMega;
  } catch (const host::Error&) {
    return -1;  // a drive letter the machine does not have
  }
}

}  // namespace velmora
