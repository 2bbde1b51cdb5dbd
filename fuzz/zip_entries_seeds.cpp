// Writes the seed inputs of fuzz_zip_entries: small archives as libzip writes them, with the
// shapes the unpack judges (stored and deflated entries, folders and empty folders, an entry
// that climbs out, a name with a drive, an enciphered entry, a repeated name).
//   fuzz_zip_entries_seeds OUT_FOLDER
#include <zip.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Entry {
  std::string name;
  std::string bytes;  // a name ending in "/" is a folder
  bool stored = false;
  bool enciphered = false;
};

bool write(const std::string& path, const std::vector<Entry>& entries) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!archive) return false;
  for (const Entry& e : entries) {
    if (!e.name.empty() && e.name.back() == '/') {
      zip_dir_add(archive, e.name.c_str(), ZIP_FL_ENC_UTF_8);
      continue;
    }
    zip_source_t* source = zip_source_buffer(archive, e.bytes.data(), e.bytes.size(), 0);
    zip_int64_t index = zip_file_add(archive, e.name.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      zip_source_free(source);
      continue;
    }
    if (e.stored)
      zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    if (e.enciphered)
      zip_file_set_encryption(archive, static_cast<zip_uint64_t>(index), ZIP_EM_AES_256, "clave");
  }
  return zip_close(archive) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: fuzz_zip_entries_seeds OUT_FOLDER\n";
    return 2;
  }
  const std::filesystem::path out = argv[1];
  std::filesystem::create_directories(out);
  const std::string table(2000, ' ');
  const std::vector<std::pair<std::string, std::vector<Entry>>> seeds = {
      {"release", {{"infover.dbf", table}, {"app.exe", "MZ" + std::string(300, '\x90'), true}}},
      {"folders",
       {{"tablas/", ""}, {"tablas/CLIENTES.DBF", table}, {"vacia/", ""}, {"a/b/c.txt", "c"}}},
      {"climbing", {{"../fuera.txt", "x"}, {"C:/x.txt", "x"}, {"ok.txt", "ok"}}},
      {"enciphered", {{"secreto.dbf", table, false, true}}},
      {"repeated", {{"a/x.txt", "1"}, {"b/x.txt", "2"}, {"X.TXT", "3", true}}},
  };
  int written = 0;
  for (const auto& [name, entries] : seeds) written += write((out / name).string(), entries);
  std::cout << "fuzz_zip_entries_seeds: " << written << " files in " << out.string() << "\n";
  return written == static_cast<int>(seeds.size()) ? 0 : 1;
}
