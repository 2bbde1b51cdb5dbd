// What an extraction may write: archives that would pass the size limit, expand absurdly, not
// fit their destination or hold more than they declare are refused, and nothing of them is
// left in the destination.
#include <zip.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>

#include "clases/zip.h"
#include "host/error.h"
#include "transfers_support.h"

namespace {

using transfers::ClassRun;

constexpr std::uint64_t kMiB = 1024 * 1024;

// A ZIP file at a native path, written by libzip: one deflated entry per name.
void write_zip(const std::string& native,
               const std::vector<std::pair<std::string, std::string>>& entries) {
  int error = 0;
  zip_t* archive = zip_open(native.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(archive, nullptr);
  for (const auto& [name, bytes] : entries) {
    zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
    ASSERT_GE(zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE), 0);
  }
  ASSERT_EQ(zip_close(archive), 0);
}

std::string slurp(const std::string& native) {
  std::ifstream in(native, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::uint32_t u32(const std::string& b, std::size_t at) {
  std::uint32_t v = 0;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}
std::uint16_t u16(const std::string& b, std::size_t at) {
  std::uint16_t v = 0;
  std::memcpy(&v, b.data() + at, 2);
  return v;
}
void put32(std::string& b, std::size_t at, std::uint32_t v) {
  std::memcpy(b.data() + at, &v, 4);
}
void put16(std::string& b, std::size_t at, std::uint16_t v) {
  std::memcpy(b.data() + at, &v, 2);
}

// The offsets of the central directory's records of an archive without a comment.
std::vector<std::size_t> central_records(const std::string& b) {
  const std::size_t eocd = b.size() - 22;
  std::vector<std::size_t> out;
  std::size_t at = u32(b, eocd + 16);
  for (int i = 0; i < u16(b, eocd + 10); ++i) {
    out.push_back(at);
    at += 46 + u16(b, at + 28) + u16(b, at + 30) + u16(b, at + 32);
  }
  return out;
}

// A zip bomb of overlapping entries: `count` central records, named "bomb0000.bin" and on,
// all pointing at the one entry of `bytes` bytes of zeros.
void write_overlapping_bomb(const std::string& native, int count, std::uint64_t bytes) {
  write_zip(native, {{"bomb0000.bin", std::string(bytes, '\0')}});
  std::string b = slurp(native);
  const std::size_t record = central_records(b).at(0);
  const std::size_t length = 46 + u16(b, record + 28) + u16(b, record + 30) + u16(b, record + 32);
  const std::string one = b.substr(record, length);
  std::string out = b.substr(0, record);
  for (int i = 0; i < count; ++i) {
    std::string copy = one;
    char name[13];
    std::snprintf(name, sizeof name, "bomb%04d.bin", i % 10000);
    std::memcpy(copy.data() + 46, name, 12);
    out += copy;
  }
  std::string eocd = b.substr(b.size() - 22);
  put16(eocd, 8, static_cast<std::uint16_t>(count));
  put16(eocd, 10, static_cast<std::uint16_t>(count));
  put32(eocd, 12, static_cast<std::uint32_t>(one.size() * count));
  put32(eocd, 16, static_cast<std::uint32_t>(record));
  std::ofstream(native, std::ios::binary | std::ios::trunc) << out + eocd;
}

class ZipLimits : public ::testing::Test {
 protected:
  explicit ZipLimits(std::string extra_toml = {}) : r(options(std::move(extra_toml))) {
    r.put("C:\\Velmora\\aUnZip32.dll", "lib");
    r.host.host().files().make_folders("C:\\tmp");
    r.put("C:\\destino\\a.txt", "anterior");
  }
  static testsupport::TestHostOptions options(std::string extra_toml) {
    testsupport::TestHostOptions o;
    o.extra_toml = std::move(extra_toml);
    return o;
  }

  // Extracts with the folders into C:\destino\nueva\ and gives the refusal's message.
  std::string refusal(const std::string& archive) {
    velmora::zip z(r.run);
    z.archivozip = archive;
    z.directoriodestino = "C:\\destino\\nueva";
    z.crear_carpeta_descomprimir = true;
    try {
      z.descomprimir();
    } catch (const host::Error& e) {
      return e.what();
    }
    ADD_FAILURE() << "the archive was extracted";
    return {};
  }
  // Nothing of the refused archive is in the destination, and what was there stays.
  void expect_destination_untouched() {
    EXPECT_FALSE(r.exists("C:\\destino\\nueva"));
    EXPECT_EQ(r.read("C:\\destino\\a.txt"), "anterior");
    EXPECT_EQ(r.host.host().files().list("C:\\destino\\").size(), 1u);
  }

  ClassRun r;
};

TEST_F(ZipLimits, AZipBombIsRefusedWithNothingWritten) {
  // 500 entries of 10 MiB each out of an archive of a few dozen KiB.
  write_overlapping_bomb(r.host.native("C:\\tmp\\bomba.zip"), 500, 10 * kMiB);
  const std::string message = refusal("C:\\tmp\\bomba.zip");
  EXPECT_NE(message.find("would write 5242880000 bytes, more than the limit of 4294967296"),
            std::string::npos)
      << message;
  expect_destination_untouched();
}

class ZipLimitsUnbounded : public ZipLimits {
 protected:
  ZipLimitsUnbounded()
      : ZipLimits(
            "[zip]\nmax_extracted_bytes = 4611686018427387904\n"
            "max_expansion_ratio = 4611686018427387904\n") {}
};

TEST_F(ZipLimitsUnbounded, AnArchiveLargerThanTheFreeSpaceIsRefused) {
  const std::uint64_t free = r.host.host().files().free_space("C:\\destino\\");
  // Twice the free space: other tests that free space meanwhile must not let it fit.
  const int count = static_cast<int>(2 * (free / (100 * kMiB))) + 2;
  ASSERT_LT(count, 65535) << "the test's drive is too large for this archive";
  write_overlapping_bomb(r.host.native("C:\\tmp\\grande.zip"), count, 100 * kMiB);
  const std::string message = refusal("C:\\tmp\\grande.zip");
  EXPECT_NE(message.find("C:\\destino\\nueva\\ has"), std::string::npos) << message;
  EXPECT_NE(message.find("free"), std::string::npos) << message;
  expect_destination_untouched();
}

class ZipLimitsTight : public ZipLimits {
 protected:
  ZipLimitsTight() : ZipLimits("[zip]\nmax_expansion_ratio = 50\n") {}
};

TEST_F(ZipLimitsTight, AnExpansionOverTheSettingsRatioIsRefused) {
  write_zip(r.host.native("C:\\tmp\\ceros.zip"),
            {{"a.txt", "nuevo"}, {"ceros.bin", std::string(70 * kMiB, '\0')}});
  const std::string message = refusal("C:\\tmp\\ceros.zip");
  EXPECT_NE(message.find("more than 50 times its size"), std::string::npos) << message;
  expect_destination_untouched();
}

// The sizes written are counted, not only the declared ones: an entry that holds more than it
// says stops the extraction, and the entries read before it are not placed either.
TEST_F(ZipLimits, AnEntryLargerThanItDeclaresIsRefusedWithNothingWritten) {
  const std::string native = r.host.native("C:\\tmp\\miente.zip");
  write_zip(native, {{"a.txt", "nuevo"}, {"b.bin", std::string(kMiB, 'b')}});
  std::string b = slurp(native);
  const std::size_t record = central_records(b).at(1);
  put32(b, record + 24, 1000);               // the central record's size
  put32(b, u32(b, record + 42) + 22, 1000);  // and the local header's
  std::ofstream(native, std::ios::binary | std::ios::trunc) << b;

  velmora::zip z(r.run);
  z.archivozip = "C:\\tmp\\miente.zip";
  z.directoriodestino = "C:\\destino";
  EXPECT_THROW(z.descomprimir(), host::Error);
  EXPECT_EQ(r.read("C:\\destino\\a.txt"), "anterior");
  EXPECT_FALSE(r.exists("C:\\destino\\b.bin"));
  EXPECT_EQ(r.host.host().files().list("C:\\destino\\").size(), 1u);  // no temporary file
}

TEST_F(ZipLimits, AnArchiveWithinTheLimitsUnpacksWhole) {
  write_zip(r.host.native("C:\\tmp\\release.zip"),
            {{"a.txt", "nuevo"},
             {"tablas/CLIENTES.DBF", std::string(3 * kMiB, ' ')},
             {"tablas/sub/notas.txt", "notas"}});
  velmora::zip z(r.run);
  z.archivozip = "C:\\tmp\\release.zip";
  z.directoriodestino = "C:\\destino";
  z.crear_carpeta_descomprimir = true;
  EXPECT_EQ(z.descomprimir(), 3);
  EXPECT_EQ(r.read("C:\\destino\\a.txt"), "nuevo");
  EXPECT_EQ(r.read("C:\\destino\\tablas\\CLIENTES.DBF"), std::string(3 * kMiB, ' '));
  EXPECT_EQ(r.read("C:\\destino\\tablas\\sub\\notas.txt"), "notas");
}

}  // namespace
