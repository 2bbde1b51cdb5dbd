/*
 * Enciphers or deciphers a file chunk by chunk: a chunk is read, run through AES-256-GCM and
 * written to a side file, which is renamed over the target at the end. Both directions read one
 * chunk ahead, because the tag of a chunk also covers whether it is the last. The salt is stored
 * in the header, so deciphering can derive the same key again. An early return leaves the target
 * alone and lets the side file's destructor remove the unfinished output.
 */
#include "host/cryptor/file_cipher.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "host/cryptor/key_derivation.h"
#include "host/error.h"

namespace host::cryptor {
namespace {

constexpr std::string_view kMagic = "XCRYPTF1";
constexpr std::size_t kChunk = 64 * 1024;
constexpr std::size_t kSalt = 16;
constexpr std::size_t kTag = 16;
// Magic, chunk size and salt, 28 bytes in all; the offsets 8 and 12 used below follow from this
// order.
constexpr std::size_t kHeader = 8 + 4 + kSalt;

using Header = std::array<unsigned char, kHeader>;

// A file descriptor that closes itself.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }
  // Forgets the descriptor before closing it, so the destructor cannot close the same number again
  // even when this close fails. The result matters because a write error may be reported only on
  // closing.
  bool close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

// Reads up to n bytes, fewer only at the end of the file; nullopt on an error.
std::optional<std::size_t> read_full(int fd, unsigned char* out, std::size_t n) {
  std::size_t got = 0;
  // A short read does not mean the end of the file, only a read of zero does. The callers rely on
  // this when they take a count below n as the end.
  while (got < n) {
    const ssize_t r = ::read(fd, out + got, n - got);
    if (r < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (r == 0) break;
    got += static_cast<std::size_t>(r);
  }
  return got;
}

bool write_full(int fd, const unsigned char* data, std::size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, data, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

struct CtxFree {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

// Chunk 1 gives eleven zero bytes and then 1. Counting can start at 0 in each file because the
// random salt gives each its own key; a nonce must not repeat under one key.
std::array<unsigned char, 12> nonce_of(std::uint64_t chunk) {
  std::array<unsigned char, 12> nonce{};
  for (int i = 11; i >= 4; --i) {
    nonce[static_cast<std::size_t>(i)] = static_cast<unsigned char>(chunk & 0xFF);
    chunk >>= 8;
  }
  return nonce;
}

// One chunk through GCM. Returns false when enciphering fails or, deciphering, when the tag
// does not match.
bool seal_chunk(bool encipher, const Key32& key, std::uint64_t index, bool last,
                const Header& header, const unsigned char* in, std::size_t n, unsigned char* out,
                unsigned char* tag) {
  CipherCtx ctx(EVP_CIPHER_CTX_new());
  if (!ctx) return false;
  const auto nonce = nonce_of(index);
  const unsigned char last_flag = last ? 1 : 0;
  int len = 0;
  auto init = encipher ? EVP_EncryptInit_ex : EVP_DecryptInit_ex;
  auto update = encipher ? EVP_EncryptUpdate : EVP_DecryptUpdate;
  // Initialised in two steps: the cipher first, then the nonce length, and only then key and
  // nonce. The updates with a null output feed data that is authenticated but not enciphered, and
  // must come before the content in the same order in both directions.
  if (init(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(nonce.size()),
                          nullptr) != 1 ||
      init(ctx.get(), nullptr, nullptr, key.data(), nonce.data()) != 1 ||
      update(ctx.get(), nullptr, &len, header.data(), static_cast<int>(header.size())) != 1 ||
      update(ctx.get(), nullptr, &len, &last_flag, 1) != 1)
    return false;
  // When deciphering, `out` holds unverified plaintext until the final call succeeds, so a caller
  // must not use it after a false result. An n of 0 is valid and yields just a tag.
  if (n > 0 && update(ctx.get(), out, &len, in, static_cast<int>(n)) != 1) return false;
  if (encipher) {
    return EVP_EncryptFinal_ex(ctx.get(), out + n, &len) == 1 &&
           EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTag, tag) == 1;
  }
  // The expected tag has to be set before the final call, which does the comparison.
  return EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTag, tag) == 1 &&
         EVP_DecryptFinal_ex(ctx.get(), out + n, &len) == 1;
}

// The new file beside the target; removed unless committed.
class SideFile {
 public:
  // The name is built from the target's so that both lie in the same directory and rename() can
  // replace the target in one step. mkostemp writes the chosen name back into path_.
  explicit SideFile(const std::string& target) : target_(target), path_(target + ".XXXXXX") {
    struct stat st {};
    // The new file takes over the permission bits of the target, or 0600 when they cannot be read.
    const mode_t mode = ::stat(target.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0600;
    fd_ = std::make_unique<Fd>(::mkostemp(path_.data(), O_CLOEXEC));
    created_ = fd_->ok();
    if (created_) ::fchmod(fd_->get(), mode);
  }
  SideFile(const SideFile&) = delete;
  SideFile& operator=(const SideFile&) = delete;
  ~SideFile() {
    if (created_ && !committed_) {
      fd_.reset();
      ::unlink(path_.c_str());
    }
  }
  bool ok() const { return fd_->ok(); }
  bool write(const unsigned char* data, std::size_t n) { return write_full(fd_->get(), data, n); }
  bool commit() {
    // Content is flushed and the descriptor closed before the rename, so the target's name does
    // not pass to data that failed to reach the disk. On a failure committed_ stays false and the
    // destructor deletes the side file.
    if (::fsync(fd_->get()) != 0 || !fd_->close()) return false;
    if (::rename(path_.c_str(), target_.c_str()) != 0) return false;
    committed_ = true;
    return true;
  }

 private:
  std::string target_;
  std::string path_;
  std::unique_ptr<Fd> fd_;
  bool created_ = false;
  bool committed_ = false;
};

void put_be32(unsigned char* out, std::uint32_t v) {
  out[0] = static_cast<unsigned char>(v >> 24);
  out[1] = static_cast<unsigned char>(v >> 16);
  out[2] = static_cast<unsigned char>(v >> 8);
  out[3] = static_cast<unsigned char>(v);
}

std::uint32_t get_be32(const unsigned char* in) {
  return (std::uint32_t{in[0]} << 24) | (std::uint32_t{in[1]} << 16) | (std::uint32_t{in[2]} << 8) |
         in[3];
}

Key32 file_key(std::string_view cipher_key, const Header& header) {
  return derive_key(cipher_key, std::span<const unsigned char>(header.data() + 12, kSalt),
                    "xitechcryptor file gcm");
}

}  // namespace

FileResult encipher_file(const std::string& native_path, std::string_view cipher_key) {
  Fd in(::open(native_path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!in.ok()) return FileResult::kCannotRead;

  Header header{};
  std::memcpy(header.data(), kMagic.data(), kMagic.size());
  put_be32(header.data() + 8, static_cast<std::uint32_t>(kChunk));
  // A fresh salt for each run, so enciphering the same content twice gives different keys and
  // different files.
  if (RAND_bytes(header.data() + 12, static_cast<int>(kSalt)) != 1) return FileResult::kCannotWrite;
  const Key32 key = file_key(cipher_key, header);

  SideFile out(native_path);
  if (!out.ok() || !out.write(header.data(), header.size())) return FileResult::kCannotWrite;

  // Read one chunk ahead, so the last chunk is known when it is sealed.
  std::vector<unsigned char> current(kChunk), ahead(kChunk), sealed(kChunk);
  std::array<unsigned char, kTag> tag{};
  auto got = read_full(in.get(), current.data(), kChunk);
  if (!got) return FileResult::kCannotRead;
  for (std::uint64_t index = 0;; ++index) {
    std::size_t next = 0;
    if (*got == kChunk) {
      auto more = read_full(in.get(), ahead.data(), kChunk);
      if (!more) return FileResult::kCannotRead;
      next = *more;
    }
    // A full chunk is the last only if nothing follows: a file of exactly 65536 bytes is one
    // chunk. An empty file still gets one empty chunk with its tag, 28 + 16 = 44 bytes. 100000
    // bytes become chunks of 65536 and 34464, 100060 bytes with header and tags.
    const bool last = *got < kChunk || next == 0;
    if (!seal_chunk(true, key, index, last, header, current.data(), *got, sealed.data(),
                    tag.data()) ||
        !out.write(sealed.data(), *got) || !out.write(tag.data(), kTag))
      return FileResult::kCannotWrite;
    if (last) break;
    std::swap(current, ahead);
    *got = next;
  }
  return out.commit() ? FileResult::kOk : FileResult::kCannotWrite;
}

FileResult decipher_file(const std::string& native_path, std::string_view cipher_key) {
  Fd in(::open(native_path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!in.ok()) return FileResult::kCannotRead;

  Header header{};
  auto got = read_full(in.get(), header.data(), header.size());
  if (!got) return FileResult::kCannotRead;
  if (*got != header.size() || std::memcmp(header.data(), kMagic.data(), kMagic.size()) != 0)
    return FileResult::kNotEnciphered;
  const std::size_t chunk = get_be32(header.data() + 8);
  // The size comes from the file and is not yet authenticated, so it is bounded before buffers are
  // allocated from it.
  if (chunk == 0 || chunk > 16 * 1024 * 1024) return FileResult::kNotEnciphered;
  const Key32 key = file_key(cipher_key, header);

  SideFile out(native_path);
  if (!out.ok()) return FileResult::kCannotWrite;

  const std::size_t stored = chunk + kTag;
  std::vector<unsigned char> current(stored), ahead(stored), plain(chunk);
  got = read_full(in.get(), current.data(), stored);
  if (!got) return FileResult::kCannotRead;
  for (std::uint64_t index = 0;; ++index) {
    // Even an empty content has a tag, so fewer than 16 bytes here cannot be a chunk.
    if (*got < kTag) return FileResult::kRefused;  // cut short
    std::size_t next = 0;
    if (*got == stored) {
      auto more = read_full(in.get(), ahead.data(), stored);
      if (!more) return FileResult::kCannotRead;
      next = *more;
    }
    // If the file was cut at a chunk boundary, the chunk now at the end was sealed with flag 0 but
    // is checked with flag 1, and its tag fails.
    const bool last = next == 0;
    const std::size_t n = *got - kTag;
    if (!seal_chunk(false, key, index, last, header, current.data(), n, plain.data(),
                    current.data() + n))
      return FileResult::kRefused;
    // Earlier chunks are written before later ones are checked, but only to the side file; the
    // target changes after the last tag has matched.
    if (!out.write(plain.data(), n)) return FileResult::kCannotWrite;
    if (last) break;
    std::swap(current, ahead);
    *got = next;
  }
  return out.commit() ? FileResult::kOk : FileResult::kCannotWrite;
}

}  // namespace host::cryptor
