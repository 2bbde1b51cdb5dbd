#include "clases/dbf_paralelo.h"

#include <algorithm>
#include <atomic>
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

bool en_lote(const std::vector<tarea>& lote, std::string_view nombre) {
  return std::any_of(lote.begin(), lote.end(),
                     [&](const tarea& t) { return mismo_nombre(t.nombre, nombre); });
}

void en_paralelo(std::vector<tarea>& tareas) {
  const std::size_t hilos = std::min(tareas.size(), nucleos());
  if (hilos <= 1) {
    for (tarea& t : tareas) ejecutar(t);
    return;
  }
  // Tables are taken in order, so the first ones are done first.
  std::atomic<std::size_t> siguiente{0};
  std::vector<std::jthread> trabajadores;
  trabajadores.reserve(hilos);
  for (std::size_t h = 0; h < hilos; ++h) {
    trabajadores.emplace_back([&] {
      for (std::size_t i; (i = siguiente++) < tareas.size();) ejecutar(tareas[i]);
    });
  }
}

}  // namespace velmora::estructuras
