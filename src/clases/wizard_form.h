#pragma once
// What a form offers to the classes that report through it (the wizard's log and status
// texts): the update engine and the web-service test write to the form they are given.
#include <optional>
#include <string>

namespace velmora {

class wizard_form {
 public:
  virtual ~wizard_form() = default;
  virtual void registrar_log(const std::string& texto) = 0;
  virtual void mostrar_estado(const std::string& texto,
                              std::optional<int> porcentaje = std::nullopt) = 0;
};

}  // namespace velmora
