/*
 * Turns the cipher key, a salt and a label into 32 bytes with OpenSSL's HKDF. The same three
 * inputs give the same key, so no derived key has to be stored; changing a label makes everything
 * enciphered under it unreadable.
 */
#include "host/cryptor/key_derivation.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/kdf.h>
#include <openssl/params.h>

#include <memory>
#include <string>

#include "host/error.h"

namespace host::cryptor {
namespace {

struct KdfFree {
  void operator()(EVP_KDF* kdf) const { EVP_KDF_free(kdf); }
};
struct KdfCtxFree {
  void operator()(EVP_KDF_CTX* ctx) const { EVP_KDF_CTX_free(ctx); }
};

}  // namespace

Key32 derive_key(std::string_view cipher_key, std::span<const unsigned char> salt,
                 std::string_view label) {
  if (cipher_key.empty()) throw Error("the cipher key is empty");
  std::unique_ptr<EVP_KDF, KdfFree> kdf(EVP_KDF_fetch(nullptr, "HKDF", nullptr));
  if (!kdf) throw Error("HKDF is not available");
  std::unique_ptr<EVP_KDF_CTX, KdfCtxFree> ctx(EVP_KDF_CTX_new(kdf.get()));
  if (!ctx) throw Error("HKDF is not available");

  std::string digest = "SHA256";
  std::string secret(cipher_key);
  std::string info(label);
  // A salt-less derivation uses the empty salt, which HKDF defines as zeros.
  unsigned char no_salt = 0;
  // The array holds pointers, not copies, so the local strings and no_salt must live until the
  // derivation returns. An empty salt is passed with length 0 but a non-null address.
  OSSL_PARAM params[] = {
      OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest.data(), 0),
      OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, secret.data(), secret.size()),
      OSSL_PARAM_construct_octet_string(
          OSSL_KDF_PARAM_SALT, salt.empty() ? &no_salt : const_cast<unsigned char*>(salt.data()),
          salt.size()),
      OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, info.data(), info.size()),
      OSSL_PARAM_construct_end()};
  Key32 out{};
  const int ok = EVP_KDF_derive(ctx.get(), out.data(), out.size(), params);
  // The copy of the key is wiped before the result is checked, so a failed derivation clears it as
  // well.
  OPENSSL_cleanse(secret.data(), secret.size());
  if (ok != 1) throw Error("HKDF derivation failed");
  return out;
}

}  // namespace host::cryptor
