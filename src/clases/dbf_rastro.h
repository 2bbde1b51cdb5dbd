#pragma once
// What the structure engine's error logs record of a failure: the error's message, the object
// it concerns, the statement that was running and where in the engine that statement lies.
// Each operation names its statement before running it, so a failure anywhere inside can be
// reported with it.
#include <exception>
#include <string>

namespace velmora {

struct falla {
  std::string mensaje;    // the error's own text
  std::string detalles;   // the table or column the statement worked on
  std::string sentencia;  // the statement, in the platform's command words
  int linea = 0;          // the engine's source line of the statement
};

class rastro {
 public:
  // The line defaults to the caller's (std::source_location is not there on every compiler
  // we build with; the builtin is).
  void paso(std::string sentencia, std::string detalles = {}, int linea = __builtin_LINE()) {
    sentencia_ = std::move(sentencia);
    detalles_ = std::move(detalles);
    linea_ = linea;
  }
  falla de(const std::exception& error) const {
    return falla{error.what(), detalles_, sentencia_, linea_};
  }

 private:
  std::string sentencia_;
  std::string detalles_;
  int linea_ = 0;
};

}  // namespace velmora
