#pragma once
// The version reader `version`: the installed product's version record (INFOVER.DBF, or the
// copy INFOVER2.DBF that the executable carries), the rule that turns version texts into
// numbers and the order of two versions.
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

#include "xbase/decimal.h"
#include "xbase/value.h"

namespace velmora {

struct RunContext;

class version {
 public:
  // Reads the record when a version table can be found.
  explicit version(RunContext& run);

  xbase::Value fecha = xbase::Value("");  // as the table holds them
  xbase::Value hora = xbase::Value("");
  // The record's version, trimmed ("version" in the table; C++ keeps that name for the class).
  std::string version_texto;
  xbase::Decimal nro;
  std::string sistema;
  std::string version_web;
  std::int64_t nro_version_web = 0;

  // Fills the record's values; false when the table could not be read (the product's
  // production flag missing, the chosen copy absent or unreadable).
  bool obtener_datos_sistema();
  // The installed product's trimmed version; empty when it cannot be read.
  std::string obtener_version_exe();
  std::int64_t obtener_nro_version_exe();
  // The latest release's version from the web service; empty on failure. Throws host::Error
  // when the web-service client cannot be created (no encryption component).
  std::string obtener_version_web();
  // The number of `tcversion`, or of the web service's latest version when it is empty.
  std::int64_t obtener_nro_version_web(std::string_view tcversion = {});
  void clonar_info_version() {}

 private:
  RunContext& run_;
};

// Dots deleted, the rest read as a number and truncated: "2.5.13" gives 2513, "" gives 0. The
// number that is stored and shown; it does not order versions (2.6.1 gives less than 2.5.13).
std::int64_t numero_de_version(std::string_view tcversion);

// Orders two version texts part by part as numbers: 2.5.13 < 2.6.1 < 3.0, and 2.6 == 2.6.0.
// Each part is read as far as it holds digits; reading ends at the first part that is not
// followed by a dot, so "2.5b" is 2.5 and a text that begins with a letter is 0.
std::strong_ordering comparar_versiones(std::string_view a, std::string_view b);

}  // namespace velmora
