#pragma once
// The settings cipher: stored forms of texts and files enciphered in place, through the
// encryption component "xitechcryptor.cryptor" and the tool's cipher key.
#include <string>
#include <string_view>

#include "host/cryptor/cryptor.h"
#include "host/secret.h"

namespace velmora {

struct RunContext;

class cryp {
 public:
  // Throws host::Error(host::kClassNotFound) when the component is not registered.
  explicit cryp(RunContext& run);

  host::Cryptor ocryp;
  host::Secret clave;

  // Trimmed text to stored form and back; host::Error for a character the component refuses.
  std::string encriptar(std::string_view tctexto) const;
  std::string desencriptar(std::string_view tctexto) const;
  // The file at a Windows path, in place; false (and the file as it was) when refused.
  bool encriptar_archivo(std::string_view tcfile) const;
  bool desencriptar_archivo(std::string_view tcfile) const;

  // The program's own byte cipher with an explicit key: each byte shifted by the key's byte at
  // the same position, the key repeated. An empty key gives the text back unchanged.
  static std::string encrypt(std::string_view lcTexto, std::string_view lcClave);
  static std::string decrypt(std::string_view lcTexto, std::string_view lcClave);
};

}  // namespace velmora
