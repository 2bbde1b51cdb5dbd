// Files enciphered in place: the content comes back, and every refusal leaves the file alone.
#include "host/cryptor/file_cipher.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace host::cryptor {
namespace {

namespace fs = std::filesystem;
const std::string kKey(80, 'k');

// Each test works in a folder of its own with a random name, so runs at the same time don't
// disturb each other, and the folder goes with its content at the end.
class FileCipher : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("velmora-filecipher-" + std::to_string(std::random_device{}()));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string write(const std::string& name, const std::string& bytes) {
    const fs::path p = folder_ / name;
    // An existing file is replaced. The temporary stream closes at the end of this statement, so
    // the bytes are on file before the path is returned.
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  }
  static std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The tests expect 1 after an operation, which shows that no working copy was left beside the
  // file.
  std::size_t files_in_folder() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder_), {}));
  }

  fs::path folder_;
};

std::string random_bytes(std::size_t n) {
  // The fixed seed gives the same bytes in each run, so a failure can be repeated.
  std::mt19937 gen(42);
  std::string out(n, '\0');
  for (auto& c : out) c = static_cast<char>(gen());
  return out;
}

TEST_F(FileCipher, RoundTripsEmptySmallAndMultiChunkFiles) {
  // The sizes are an empty file, one byte, exactly one chunk, and three chunks with 17 bytes over.
  for (std::size_t size :
       {std::size_t{0}, std::size_t{1}, std::size_t{65536}, std::size_t{65536 * 3 + 17}}) {
    const std::string content = random_bytes(size);
    const std::string path = write("data.dbf", content);
    ASSERT_EQ(encipher_file(path, kKey), FileResult::kOk);
    const std::string stored = read(path);
    EXPECT_NE(stored, content);
    // Even an empty file has one chunk. The stored size is 28 bytes of header, the content, and 16
    // bytes per chunk: 0 bytes become 44, and 196625 bytes make 4 chunks and become 196717.
    const std::size_t chunks = std::max<std::size_t>(1, (size + 65535) / 65536);
    EXPECT_EQ(stored.size(), 28 + size + 16 * chunks);
    ASSERT_EQ(decipher_file(path, kKey), FileResult::kOk) << size;
    EXPECT_EQ(read(path), content) << size;
    EXPECT_EQ(files_in_folder(), 1u);
  }
}

TEST_F(FileCipher, AWrongKeyIsRefusedAndTheFileKept) {
  const std::string path = write("a.txt", "secret rows");
  ASSERT_EQ(encipher_file(path, kKey), FileResult::kOk);
  const std::string stored = read(path);
  // A wrong key gives kRefused, while a file that was never enciphered gives kNotEnciphered.
  EXPECT_EQ(decipher_file(path, std::string(80, 'x')), FileResult::kRefused);
  EXPECT_EQ(read(path), stored);
  EXPECT_EQ(files_in_folder(), 1u);
}

TEST_F(FileCipher, AChangedCutOrExtendedFileIsRefusedAndKept) {
  const std::string content = random_bytes(65536 * 2 + 5);
  const std::string path = write("b.bin", content);
  ASSERT_EQ(encipher_file(path, kKey), FileResult::kOk);
  const std::string stored = read(path);

  std::string flipped = stored;
  // One bit is enough. The stored file has 131153 bytes, so index 65576 falls in the first chunk,
  // which ends at 65580.
  flipped[flipped.size() / 2] ^= 0x01;
  // The cut falls exactly between two chunks, so what remains is intact in itself. It must be
  // refused because the rest is gone.
  std::string cut = stored.substr(0, 28 + 65536 + 16);  // header and first chunk only
  std::string extended = stored + std::string(16, 'x');
  for (const std::string& changed : {flipped, cut, extended}) {
    write("b.bin", changed);
    EXPECT_EQ(decipher_file(path, kKey), FileResult::kRefused);
    EXPECT_EQ(read(path), changed);
  }
  EXPECT_EQ(files_in_folder(), 1u);
}

TEST_F(FileCipher, APlainOrMissingFileIsRefused) {
  // The text has 47 bytes, more than the 28 of a header, so it can't be turned down for its length
  // alone.
  const std::string path = write("plain.txt", "not enciphered at all, long enough for a header");
  EXPECT_EQ(decipher_file(path, kKey), FileResult::kNotEnciphered);
  EXPECT_EQ(read(path), "not enciphered at all, long enough for a header");
  EXPECT_EQ(encipher_file((folder_ / "missing").string(), kKey), FileResult::kCannotRead);
  EXPECT_EQ(decipher_file((folder_ / "missing").string(), kKey), FileResult::kCannotRead);
}

}  // namespace
}  // namespace host::cryptor
