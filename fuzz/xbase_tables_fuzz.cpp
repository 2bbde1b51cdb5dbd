// Arbitrary bytes as a table file and its memo file: opening, walking, reading every field and
// writing a row must end in a clean error or success, never a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "host/files.h"
#include "xbase/error.h"
#include "xbase/table.h"

namespace {

// The input's first two bytes give the table file's length; the rest of it is the memo file.
void run(const std::uint8_t* data, std::size_t size, const host::FileSystem& files) {
  if (size < 2) return;
  const std::size_t split = std::min<std::size_t>(size - 2, data[0] | data[1] << 8);
  const std::string bytes(reinterpret_cast<const char*>(data) + 2, size - 2);
  files.write_file("C:\\t.dbf", bytes.substr(0, split));
  files.write_file("C:\\t.fpt", bytes.substr(split));
  xbase::Environment env = xbase::Environment::working();
  env.deleted_hidden = false;
  env.lock_retries = 0;
  try {
    xbase::Table table = xbase::Table::open(files, "C:\\t.dbf", xbase::OpenMode::exclusive, env);
    int rows = 0;
    for (table.go_top(); !table.eof() && rows < 64; table.skip(), ++rows)
      for (std::size_t i = 0; i < table.structure().size(); ++i) (void)table.get(i);
    if (table.record_count() > 0) {
      table.go_to(1);
      for (std::size_t i = 0; i < table.structure().size(); ++i) {
        const xbase::Field& f = table.structure()[i];
        if (f.is_memo_like()) table.replace(f.name, xbase::Value::binary(std::string(100, 'm')));
      }
      for (std::size_t i = 0; i < table.structure().size(); ++i) (void)table.get(i);
    }
    table.append_blank();
  } catch (const host::Error&) {  // xbase::Error included: a refused file is the expected end
  }
}

// The folder that stands for drive C:, removed when the fuzzer ends.
struct Drive {
  Drive() {
    char pattern[] = "/tmp/velmora-fuzz-XXXXXX";
    if (!::mkdtemp(pattern)) std::abort();
    root = pattern;
  }
  ~Drive() {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  std::string root;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Drive drive;
  const host::FileSystem files({{'C', drive.root}}, "C:\\");
  run(data, size, files);
  return 0;
}
