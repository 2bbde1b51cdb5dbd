#include "clases/errores.h"

#include <vector>

#include "clases/tabla_registro.h"
#include "host/clock.h"
#include "host/error.h"
#include "host/host.h"
#include "run_context.h"
#include "ui/dialogs.h"
#include "xbase/error.h"

namespace velmora {

struct errores::fila {
  int nrolinea = 0;
  int nroerror = 0;
  std::string metodo;
  std::string mensaje;
  std::string lineacod;
  std::string coments;
  std::string programa;
  std::string parametro;
};

namespace {

// Restores the caller's work area and, when the journal was open already, its record.
class Seleccion {
 public:
  explicit Seleccion(xbase::Session& session) : session_(session), area_(session.selected_area()) {}
  Seleccion(const Seleccion&) = delete;
  Seleccion& operator=(const Seleccion&) = delete;
  ~Seleccion() {
    try {
      if (cerrar_) {
        session_.close("ERRORES");
      } else if (registro_ > 0 && session_.used("ERRORES")) {
        xbase::Table& tabla = session_.table("ERRORES");
        if (registro_ <= tabla.record_count()) tabla.go_to(registro_);
      }
      session_.select(area_);
    } catch (...) {
      // Restoring must never raise while the journal is reporting its own failure.
    }
  }
  void cerrar_al_final() { cerrar_ = true; }
  void recordar(std::uint32_t registro) { registro_ = registro; }

 private:
  xbase::Session& session_;
  int area_;
  bool cerrar_ = false;
  std::uint32_t registro_ = 0;
};

}  // namespace

void errores::escribir(const fila& valores) {
  xbase::Session& session = run_.session();
  Seleccion seleccion(session);
  xbase::Table* tabla = session.find("ERRORES");
  if (tabla) {
    seleccion.recordar(tabla->eof() ? 0 : tabla->recno());
  } else {
    xbase::OpenOptions options;
    options.alias = "ERRORES";
    options.exclusive = false;
    options.select = false;
    tabla = &session.use("ERRORES", options);
    seleccion.cerrar_al_final();
  }

  const xbase::Structure& campos = tabla->structure();
  auto campo = [&](std::string_view nombre) -> const xbase::Field& {
    return campos[campos.index_of(nombre)];
  };
  tabla->append({{"fecha", valor_columna::fechahora(campo("fecha"), run_.host.clock().now())},
                 {"nrolinea", valor_columna::numero(campo("nrolinea"), valores.nrolinea)},
                 {"nroerror", valor_columna::numero(campo("nroerror"), valores.nroerror)},
                 {"metodo", xbase::Value(valores.metodo)},
                 {"mensaje", xbase::Value(valores.mensaje)},
                 {"lineacod", xbase::Value(valores.lineacod)},
                 {"coments", xbase::Value(valores.coments)},
                 {"lineconten", xbase::Value(valores.lineacod)},
                 {"programa", xbase::Value(valores.programa)},
                 {"parametro", xbase::Value(valores.parametro)}});
}

void errores::registrarerror(int nerror, std::optional<std::string> cmethod, int nline,
                             const std::string& lcprogram, const std::string& lcparam) {
  fila valores;
  valores.nroerror = nerror;
  valores.nrolinea = nline;
  valores.metodo = cmethod.value_or("");
  valores.programa = lcprogram;
  valores.parametro = lcparam;
  try {
    escribir(valores);
  } catch (const host::Error& e) {
    run_.dialogs.message_box(e.what());
  }
}

void errores::registrarerror_try(const error_capturado& oerror, const std::string& programa,
                                 const std::string& parametro) noexcept {
  try {
    fila valores;
    valores.nrolinea = oerror.linea;
    valores.nroerror = oerror.numero;
    valores.metodo = oerror.procedimiento.value_or("");
    valores.mensaje = oerror.mensaje;
    valores.lineacod = oerror.linea_contenido;
    valores.coments = oerror.comentario;
    valores.programa = programa;
    valores.parametro = parametro;
    escribir(valores);
  } catch (...) {
    // The caller's own handler is running: the journal never adds a failure of its own.
  }
}

}  // namespace velmora
