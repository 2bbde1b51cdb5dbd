#pragma once
// The component's file cipher: AES-256-GCM in chunks behind a header. A file is enciphered or
// deciphered into a new file beside it, which replaces it only when the whole content has been
// written (and, deciphering, authenticated), so a failure leaves the file as it was.
//
// Layout: "XCRYPTF1", chunk size (4 bytes, big-endian), salt (16 bytes), then chunks, each the
// ciphertext of up to chunk-size bytes followed by its 16-byte tag. Chunk i uses the nonce
// 0^4 || i (8 bytes, big-endian) under a key derived from the cipher key and the salt, and
// authenticates the header and a last-chunk flag, so reordered, cut or appended chunks fail.
#include <string>
#include <string_view>

namespace host::cryptor {

enum class FileResult : int {
  kOk = 0,
  kCannotRead = 1,     // missing or unreadable file
  kNotEnciphered = 2,  // no header of this cipher
  kRefused = 3,        // wrong key, or the file was changed
  kCannotWrite = 4,
};

FileResult encipher_file(const std::string& native_path, std::string_view cipher_key);
FileResult decipher_file(const std::string& native_path, std::string_view cipher_key);

}  // namespace host::cryptor
