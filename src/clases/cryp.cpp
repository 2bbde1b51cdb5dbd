#include "clases/cryp.h"

#include "clases/text.h"
#include "host/host.h"
#include "run_context.h"

namespace velmora {
namespace {

std::string shift(std::string_view texto, std::string_view clave, int sign) {
  if (clave.empty()) return std::string(texto);
  std::string out(texto.size(), '\0');
  for (std::size_t i = 0; i < texto.size(); ++i) {
    const int c = static_cast<unsigned char>(texto[i]);
    const int k = static_cast<unsigned char>(clave[i % clave.size()]);
    out[i] = static_cast<char>((c + sign * k + 256) % 256);
  }
  return out;
}

}  // namespace

cryp::cryp(RunContext& run)
    : ocryp(host::Cryptor::create(run.host.com(), run.host.files())),
      clave(run.settings.cipher_key) {}

std::string cryp::encriptar(std::string_view tctexto) const {
  return ocryp.encodestring(text::trim(tctexto), clave, 0);
}

std::string cryp::desencriptar(std::string_view tctexto) const {
  return ocryp.decodestring(text::trim(tctexto), clave, 0);
}

bool cryp::encriptar_archivo(std::string_view tcfile) const {
  return ocryp.encodefile(tcfile, clave, 0) == 0;
}

bool cryp::desencriptar_archivo(std::string_view tcfile) const {
  return ocryp.decodefile(tcfile, clave, 0) == 0;
}

std::string cryp::encrypt(std::string_view lcTexto, std::string_view lcClave) {
  return shift(lcTexto, lcClave, 1);
}

std::string cryp::decrypt(std::string_view lcTexto, std::string_view lcClave) {
  return shift(lcTexto, lcClave, -1);
}

}  // namespace velmora
