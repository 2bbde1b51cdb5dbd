/*
 * Checks once, on creation, that the class is registered, then hands texts to a TextCipher built
 * for that call and files to the chunked file cipher. Text calls let host::Error reach the caller,
 * while file calls turn it into a result number. The trailing int argument has no effect.
 */
#include "host/cryptor/cryptor.h"

#include "host/com_registry.h"
#include "host/cryptor/file_cipher.h"
#include "host/cryptor/text_cipher.h"
#include "host/error.h"
#include "host/files.h"

namespace host {

Cryptor Cryptor::create(const ComRegistry& com, const FileSystem& files) {
  com.require(kProgId);
  return Cryptor(files);
}

std::string Cryptor::encodestring(std::string_view text, const Secret& key, int) const {
  return cryptor::TextCipher(key.reveal()).encipher(text);
}

std::string Cryptor::decodestring(std::string_view text, const Secret& key, int) const {
  return cryptor::TextCipher(key.reveal()).decipher(text);
}

namespace {

template <typename Run>
int on_file(const FileSystem& files, std::string_view path, const Secret& key, Run run) {
  // Answered before the path is resolved: derive_key throws for an empty key, which would
  // otherwise come back as 4 instead of 3.
  if (key.empty()) return static_cast<int>(cryptor::FileResult::kRefused);
  std::string native;
  try {
    native = files.native(path);
  } catch (const Error&) {
    return static_cast<int>(cryptor::FileResult::kCannotRead);
  }
  try {
    return static_cast<int>(run(native, key.reveal()));
  } catch (const Error&) {
    return static_cast<int>(cryptor::FileResult::kCannotWrite);
  }
}

}  // namespace

int Cryptor::encodefile(std::string_view path, const Secret& key, int) const {
  return on_file(*files_, path, key, cryptor::encipher_file);
}

int Cryptor::decodefile(std::string_view path, const Secret& key, int) const {
  return on_file(*files_, path, key, cryptor::decipher_file);
}

}  // namespace host
