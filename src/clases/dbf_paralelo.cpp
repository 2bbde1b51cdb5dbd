#include "clases/dbf_paralelo.h"

#include <sched.h>

#include <algorithm>
#include <thread>

#include "clases/dbf_referencia.h"
#include "xbase/observer.h"
#include "xbase/table.h"

namespace velmora::estructuras {

namespace {

// The cores this process may run on (a process bound to fewer than the machine has gets no
// more threads than it can run).
std::size_t nucleos() {
  cpu_set_t permitidos;
  CPU_ZERO(&permitidos);
  if (::sched_getaffinity(0, sizeof permitidos, &permitidos) == 0) {
    const int cuantos = CPU_COUNT(&permitidos);
    if (cuantos > 0) return static_cast<std::size_t>(cuantos);
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

// Workers: two per core, and a few even on a small machine, because a table's work also waits
// for the disk (the syncs that make its swap safe) about as long as it computes, and another
// table's work can use the core meanwhile.
std::size_t obreros_posibles() {
  return std::max<std::size_t>(4, 2 * nucleos());
}

// A rewrite of the task's table waits for the task's turn before it swaps anything in; its new
// files are ready on the disk by then, so only the swap itself waits. Its computing ends once
// the new files are built: what follows mostly waits for the disk.
class espera_de_turno final : public xbase::TableObserver {
 public:
  espera_de_turno(std::function<void()> calculado, std::function<void()> turno)
      : calculado_(std::move(calculado)), turno_(std::move(turno)) {}
  void rebuilding(const xbase::Table&, xbase::Table&, host::FileReplacement*) override {
    calculado_();
  }
  void swapping(const xbase::Table&) override { turno_(); }

 private:
  std::function<void()> calculado_;
  std::function<void()> turno_;
};

void ejecutar(tarea& t) {
  if (!t.tabla || !t.trabajo) return;
  try {
    t.trabajo(t);
  } catch (...) {
    t.error = std::current_exception();
  }
}

}  // namespace

std::size_t tamano_de_lote() {
  return 2 * obreros_posibles();
}

bool en_lote(const std::deque<tarea>& lote, std::string_view nombre) {
  return std::any_of(lote.begin(), lote.end(),
                     [&](const tarea& t) { return mismo_nombre(t.nombre, nombre); });
}

cuadrilla::cuadrilla() : nucleos_libres_(nucleos()) {}

cuadrilla::~cuadrilla() {
  esperar();
  for (std::jthread& hilo : hilos_) hilo.request_stop();
}

void cuadrilla::encargar(tarea& t) {
  std::lock_guard lock(mutex_);
  const std::size_t lugar = hechas_.size();
  hechas_.push_back(false);
  cedidas_.push_back(false);
  calculando_.push_back(false);
  t.lugar = lugar;
  t.turno = [this, lugar] {
    soltar_nucleo(lugar);
    esperar_turno(lugar);
  };
  if (t.tabla) {
    t.tabla->tabla().attach(
        std::make_shared<espera_de_turno>([this, lugar] { soltar_nucleo(lugar); }, t.turno));
    t.tabla->tabla().defer_tidying(true);
  }
  cola_.push_back(&t);
  ++sin_terminar_;
  // Another thread only when none waits for work and the machine has a core to spare.
  if (libres_ == 0 && hilos_.size() < obreros_posibles()) {
    hilos_.emplace_back([this](std::stop_token alto) { trabajar(alto); });
  } else {
    hay_trabajo_.notify_one();
  }
}

void cuadrilla::esperar() {
  std::unique_lock lock(mutex_);
  hecho_.wait(lock, [&] { return sin_terminar_ == 0; });
  hechas_.clear();
  cedidas_.clear();
  calculando_.clear();
  cedidas_seguidas_ = 0;
  llamadas_ = atendidas_ = 0;
  primera_falla_ = static_cast<std::size_t>(-1);
}

void cuadrilla::esperar_a(const tarea& t) {
  std::unique_lock lock(mutex_);
  hecho_.wait(lock, [&] { return hechas_[t.lugar]; });
}

void cuadrilla::esperar_turno(std::size_t lugar) {
  std::unique_lock lock(mutex_);
  turno_.wait(lock, [&] { return cedidas_seguidas_ >= lugar || primera_falla_ < lugar; });
  if (primera_falla_ < lugar) throw fase_terminada();
}

void cuadrilla::tomar_nucleo(std::unique_lock<std::mutex>& lock, std::size_t lugar) {
  const std::size_t numero = llamadas_++;
  nucleo_libre_.wait(lock, [&] { return atendidas_ == numero && nucleos_libres_ > 0; });
  ++atendidas_;
  --nucleos_libres_;
  calculando_[lugar] = true;
  nucleo_libre_.notify_all();
}

void cuadrilla::soltar_nucleo(std::size_t lugar) {
  std::lock_guard lock(mutex_);
  soltar_nucleo_con(lugar);
}

void cuadrilla::soltar_nucleo_con(std::size_t lugar) {
  if (!calculando_[lugar]) return;
  calculando_[lugar] = false;
  ++nucleos_libres_;
  nucleo_libre_.notify_all();
}

void cuadrilla::ceder_turno(std::size_t lugar, bool termina_la_fase) {
  cedidas_[lugar] = true;
  if (termina_la_fase) primera_falla_ = std::min(primera_falla_, lugar);
  while (cedidas_seguidas_ < cedidas_.size() && cedidas_[cedidas_seguidas_]) ++cedidas_seguidas_;
  turno_.notify_all();
}

void cuadrilla::trabajar(std::stop_token alto) {
  // Kept from table to table (see build_memory.h).
  xbase::cdx::BuildMemory memoria;
  std::unique_lock lock(mutex_);
  for (;;) {
    ++libres_;
    const bool hay = hay_trabajo_.wait(lock, alto, [&] { return !cola_.empty(); });
    --libres_;
    if (!hay) return;
    tarea* t = cola_.front();
    cola_.pop_front();
    if (t->tabla) tomar_nucleo(lock, t->lugar);
    lock.unlock();
    t->memoria = &memoria;
    ejecutar(*t);
    lock.lock();
    soltar_nucleo_con(t->lugar);
    ceder_turno(t->lugar, t->error != nullptr);
    lock.unlock();
    // What the table's swaps left goes once they are on the disk; the tables after it need
    // not wait for that.
    if (t->tabla) t->tabla->tabla().tidy();
    lock.lock();
    hechas_[t->lugar] = true;
    --sin_terminar_;
    hecho_.notify_all();
  }
}

}  // namespace velmora::estructuras
