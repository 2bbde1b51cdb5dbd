#include "clases/dbf_paralelo.h"

#include <algorithm>
#include <thread>

#include "clases/dbf_referencia.h"

namespace velmora::estructuras {

namespace {

std::size_t nucleos() {
  return std::max(1u, std::thread::hardware_concurrency());
}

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
  return 2 * nucleos();
}

bool en_lote(const std::deque<tarea>& lote, std::string_view nombre) {
  return std::any_of(lote.begin(), lote.end(),
                     [&](const tarea& t) { return mismo_nombre(t.nombre, nombre); });
}

cuadrilla::cuadrilla() = default;

cuadrilla::~cuadrilla() {
  esperar();
  for (std::jthread& hilo : hilos_) hilo.request_stop();
}

void cuadrilla::encargar(tarea& t) {
  std::lock_guard lock(mutex_);
  cola_.push_back(&t);
  ++sin_terminar_;
  // Another thread only when none waits for work and the machine has a core to spare.
  if (libres_ == 0 && hilos_.size() < nucleos()) {
    hilos_.emplace_back([this](std::stop_token alto) { trabajar(alto); });
  } else {
    hay_trabajo_.notify_one();
  }
}

void cuadrilla::esperar() {
  std::unique_lock lock(mutex_);
  hecho_.wait(lock, [&] { return sin_terminar_ == 0; });
}

void cuadrilla::trabajar(std::stop_token alto) {
  std::unique_lock lock(mutex_);
  for (;;) {
    ++libres_;
    const bool hay = hay_trabajo_.wait(lock, alto, [&] { return !cola_.empty(); });
    --libres_;
    if (!hay) return;
    tarea* t = cola_.front();
    cola_.pop_front();
    lock.unlock();
    ejecutar(*t);
    lock.lock();
    if (--sin_terminar_ == 0) hecho_.notify_all();
  }
}

}  // namespace velmora::estructuras
