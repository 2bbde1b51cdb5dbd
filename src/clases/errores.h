#pragma once
// The error journal: one row in ERRORES for each error that a service operation catches and
// wants to keep.
#include <optional>
#include <string>

namespace velmora {

struct RunContext;

// What an operation's error handler receives: the error of the platform with where it
// happened.
struct error_capturado {
  int numero = 0;
  int linea = 0;
  std::optional<std::string> procedimiento;  // the routine; may be unknown
  std::string mensaje;
  std::string linea_contenido;  // source text of the failing line
  std::string comentario;
};

class errores {
 public:
  explicit errores(RunContext& run) : run_(run) {}

  // One row from the values; a failure is told in a plain message box.
  void registrarerror(int nerror = 0, std::optional<std::string> cmethod = std::nullopt,
                      int nline = 0, const std::string& lcprogram = {},
                      const std::string& lcparam = {});
  // One row from a caught error; every failure is swallowed (the caller's handler runs).
  void registrarerror_try(const error_capturado& oerror, const std::string& programa = {},
                          const std::string& parametro = {}) noexcept;
  void registrar(int nerror = 0, std::optional<std::string> cmethod = std::nullopt, int nline = 0,
                 const std::string& lcprogram = {}, const std::string& lcparam = {}) {
    registrarerror(nerror, std::move(cmethod), nline, lcprogram, lcparam);
  }
  void registrar_try(const error_capturado& oerror, const std::string& programa = {},
                     const std::string& parametro = {}) noexcept {
    registrarerror_try(oerror, programa, parametro);
  }

 private:
  struct fila;
  void escribir(const fila& valores);
  RunContext& run_;
};

}  // namespace velmora
