#pragma once
// Independent tables of an upgrade worked on at once. The column and tag phases open their
// tables in order on the calling thread, hand a batch of opened tables to a few worker
// threads, and then give what each table's work reported (its message boxes and log blocks,
// its failure) in table order on the calling thread, so the user and the logs see the run
// exactly as one table after another. Each worker has a table of its own; the tables share
// only the run's environment and file system, which nobody changes while they work.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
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
bool en_lote(const std::deque<tarea>& lote, std::string_view nombre);

// Worker threads, at most as many as the machine has cores, that take each task as it is
// handed over, so that the first tables are worked on while the next ones are being opened.
// A task whose table did not open is passed over; a failure is kept in its task.
class cuadrilla {
 public:
  cuadrilla();
  cuadrilla(const cuadrilla&) = delete;
  cuadrilla& operator=(const cuadrilla&) = delete;
  ~cuadrilla();  // waits for the tasks handed over

  // The task must stay where it is, untouched by the caller, until esperar() returns.
  void encargar(tarea& t);
  // Returns when every task handed over is done.
  void esperar();

 private:
  void trabajar(std::stop_token alto);

  std::mutex mutex_;
  std::condition_variable_any hay_trabajo_;
  std::condition_variable_any hecho_;
  std::deque<tarea*> cola_;
  std::size_t sin_terminar_ = 0;
  std::size_t libres_ = 0;
  std::vector<std::jthread> hilos_;
};

}  // namespace velmora::estructuras
