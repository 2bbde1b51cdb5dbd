#pragma once
// Independent tables of an upgrade worked on at once. The column and tag phases open their
// tables in order on the calling thread, hand a batch of opened tables to a few worker
// threads, and then give what each table's work reported (its message boxes and log blocks,
// its failure) in table order on the calling thread, so the user and the logs see the run
// exactly as one table after another. Each worker has a table of its own; the tables share
// only the run's environment and file system, which nobody changes while they work.
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "clases/dbf_etiquetas.h"
#include "clases/dbf_rastro.h"

namespace velmora::estructuras {

// A log block a table's work appends, with the message box shown before it when there is one;
// given once the batch is done.
struct aviso {
  std::optional<std::string> mensaje;
  std::string archivo;
  std::string bloque;
};

// One table of a batch: its work and what the work reports.
struct tarea {
  std::string nombre;
  std::unique_ptr<tabla_indexada> tabla;  // null when the table did not open
  std::function<void(tarea&)> trabajo;
  rastro traza;  // the statements the work ran, the last one kept
  std::vector<aviso> avisos;
  std::exception_ptr error;  // a failure that ends the phase
};

// Tables opened ahead of their work, a bound on the files held open at once: enough to keep
// every worker busy twice over.
std::size_t tamano_de_lote();
// Whether a table of that name is in the batch already (it cannot be opened twice at once).
bool en_lote(const std::vector<tarea>& lote, std::string_view nombre);

// Runs the work of every task whose table opened, each once, on at most as many threads as the
// machine has cores, and returns when every one is done; a failure is kept in its task.
void en_paralelo(std::vector<tarea>& tareas);

}  // namespace velmora::estructuras
