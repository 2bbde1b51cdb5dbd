#pragma once
// Independent tables of an upgrade worked on at once. The column and tag phases open their
// tables in order on the calling thread, hand a batch of opened tables to a few worker
// threads, and then give what each table's work reported (its message boxes and log blocks,
// its failure) in table order on the calling thread, so the user and the logs see the run
// exactly as one table after another. Each worker has a table of its own; the tables share
// only the run's environment and file system, which nobody changes while they work.
// What is on disk follows the same order: a table's work builds its new files beside the
// table, and swaps them in only at the table's turn, once every table before it in the batch
// is done; after a table whose failure ends the phase, the later ones swap nothing in.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "clases/dbf_etiquetas.h"
#include "clases/dbf_rastro.h"
#include "xbase/cdx/build_memory.h"

namespace velmora::estructuras {

// A log block a table's work appends, with the message box shown before it when there is one;
// given once the batch is done.
struct aviso {
  std::optional<std::string> mensaje;
  std::string archivo;
  std::string bloque;
};

// Thrown at a table's turn when a table before it ended the phase: its work stops, and what
// it built goes unused.
struct fase_terminada : std::runtime_error {
  fase_terminada() : std::runtime_error("La fase termino en una tabla anterior") {}
};

// One table of a batch: its work and what the work reports.
struct tarea {
  std::string nombre;
  std::unique_ptr<tabla_indexada> tabla;  // null when the table did not open
  std::function<void(tarea&)> trabajo;
  rastro traza;  // the statements the work ran, the last one kept
  std::vector<aviso> avisos;
  std::exception_ptr error;  // a failure that ends the phase
  // Waits for the table's turn to change what is on disk; throws fase_terminada. Set when the
  // task is handed over; the table's rewrites wait for it by themselves.
  std::function<void()> turno;
  std::size_t lugar = 0;  // its place in the batch
  // The buffers of the worker running it, lent to the table's rewrite (see build_memory.h).
  xbase::cdx::BuildMemory* memoria = nullptr;
};

// Tables opened ahead of their work, a bound on the files held open at once: enough to keep
// every worker busy twice over.
std::size_t tamano_de_lote();
// Whether a table of that name is in the batch already (it cannot be opened twice at once).
bool en_lote(const std::deque<tarea>& lote, std::string_view nombre);

// Worker threads, twice as many as the cores the process may run on (and at least a few), to use
// the cores while tables' work waits for the disk, that take each task as it is handed over, so
// that the first tables are worked on while the next ones are being opened. A task whose table did
// not open is passed over; a failure is kept in its task. Tasks are taken in the order handed over,
// so a task waiting for its turn only ever waits for tasks that are running already.
class cuadrilla {
 public:
  cuadrilla();
  cuadrilla(const cuadrilla&) = delete;
  cuadrilla& operator=(const cuadrilla&) = delete;
  ~cuadrilla();  // waits for the tasks handed over

  // The task must stay where it is, untouched by the caller, until esperar() returns.
  void encargar(tarea& t);
  // Returns when every task handed over is done; the next task handed over is the first of a
  // new batch.
  void esperar();
  // Returns when that task, handed over in this batch, is done.
  void esperar_a(const tarea& t);

 private:
  void trabajar(std::stop_token alto);
  void esperar_turno(std::size_t lugar);
  // A task computes only with a core of its own, taken in the order the tasks were handed
  // over, and gives it up once it waits for the disk or its turn: then one table's work uses
  // the core while the ones before it wait for their syncs, rather than every table computing
  // at once and all of them waiting for the disk together. Only tasks that had theirs first
  // are waited for, so no task waits for its turn while holding a core another one needs.
  void tomar_nucleo(std::unique_lock<std::mutex>& lock, std::size_t lugar);
  void soltar_nucleo(std::size_t lugar);
  void soltar_nucleo_con(std::size_t lugar);  // with the mutex held
  // The tables after this one may swap in now (unless its failure ends the phase).
  void ceder_turno(std::size_t lugar, bool termina_la_fase);

  std::mutex mutex_;
  std::condition_variable_any hay_trabajo_;
  std::condition_variable_any hecho_;
  std::deque<tarea*> cola_;
  std::size_t sin_terminar_ = 0;
  std::size_t libres_ = 0;
  // The batch's tasks in the order handed over: which are done, which have given up their
  // turn and how many from the first on have, and the first whose failure ends the phase.
  std::vector<bool> hechas_;
  std::vector<bool> cedidas_;
  std::size_t cedidas_seguidas_ = 0;
  std::size_t primera_falla_ = static_cast<std::size_t>(-1);
  std::condition_variable_any turno_;
  // The cores free to compute on, the tasks holding one, and the order in which they are taken.
  std::size_t nucleos_libres_;
  std::vector<bool> calculando_;
  std::size_t llamadas_ = 0;
  std::size_t atendidas_ = 0;
  std::condition_variable_any nucleo_libre_;
  std::vector<std::jthread> hilos_;
};

}  // namespace velmora::estructuras
