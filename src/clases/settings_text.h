#pragma once
// Reading one text key of the settings object `oconfig`.
#include <optional>
#include <string>
#include <string_view>

#include "clases/text.h"
#include "formularios.h"
#include "xbase/value.h"

namespace velmora {

// The key's text, trimmed; nullopt when there is no settings object, no such key or a key
// that holds no text.
inline std::optional<std::string> oconfig_text(const std::optional<vacio>& oconfig,
                                               std::string_view key) {
  if (!oconfig) return std::nullopt;
  const xbase::Value* value = oconfig->propiedad(key);
  if (!value || value->kind() != xbase::ValueKind::text) return std::nullopt;
  return text::trim(value->text());
}

}  // namespace velmora
