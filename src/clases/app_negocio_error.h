#pragma once
// How the business routines report a failure: the application object's error state, and for
// the failures of a walk also the error journal.
#include <exception>
#include <string_view>

namespace velmora {

class app;

namespace negocio {

// error_hubo, error_mensaje (the exception's message) and error_objeto.
void fallar(app& a, const std::exception& e);
// The same, and the exception journaled with the running routine and its parameter text.
void fallar_y_registrar(app& a, const std::exception& e, std::string_view procedimiento);

}  // namespace negocio
}  // namespace velmora
