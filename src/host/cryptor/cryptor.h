#pragma once
// The encryption component "xitechcryptor.cryptor": enciphers texts into stored forms of the
// same length and alphabet, and files in place. It can be created only while its class is
// registered in the host, as the COM component it stands in for.
#include <string>
#include <string_view>

#include "host/secret.h"

namespace host {

class ComRegistry;
class FileSystem;

class Cryptor {
 public:
  static constexpr std::string_view kProgId = "xitechcryptor.cryptor";

  // Throws host::Error(kClassNotFound) when the class is not registered.
  static Cryptor create(const ComRegistry& com, const FileSystem& files);

  // (text, key, 0). Throws host::Error for an empty key or a character outside the alphabet.
  std::string encodestring(std::string_view text, const Secret& key, int flags) const;
  std::string decodestring(std::string_view text, const Secret& key, int flags) const;
  // (Windows path, key, 0): 0 when the file was rewritten; otherwise non-zero and the file is
  // left as it was (1 unreadable, 2 not enciphered, 3 wrong key or changed, 4 not written).
  int encodefile(std::string_view path, const Secret& key, int flags) const;
  int decodefile(std::string_view path, const Secret& key, int flags) const;

 private:
  explicit Cryptor(const FileSystem& files) : files_(&files) {}
  const FileSystem* files_;
};

}  // namespace host
