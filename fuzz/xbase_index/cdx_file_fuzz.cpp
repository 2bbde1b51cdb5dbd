// Bytes as a compound index file: opened, every tag walked both ways and searched, and a
// sound file changed and read back. Anything wrong must be Error(index_mismatch).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "xbase/cdx/compound_file.h"
#include "xbase/error.h"

namespace {

void exercise(xbase::cdx::CompoundFile& file) {
  for (const auto& tag : file.tags()) {
    xbase::cdx::BTree& tree = file.tree(tag.name);
    const auto entries = tree.entries();  // checks the whole tree
    std::size_t forward = 0;
    for (auto at = tree.first(); at.valid(); at = tree.next(at)) ++forward;
    std::size_t backward = 0;
    for (auto at = tree.last(); at.valid(); at = tree.previous(at)) ++backward;
    if (forward != entries.size() || backward != entries.size()) std::abort();
    const std::string probe(tag.key_length, 'A');
    tree.lower_bound(probe.substr(0, tag.key_length / 2));
    tree.upper_bound(probe);
    // A checked tree takes changes and stays in order.
    tree.insert(probe, 7);
    if (!entries.empty()) tree.erase(entries.front().first, entries.front().second);
    file.flush();
    tree.entries();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  try {
    auto file = xbase::cdx::CompoundFile::open(std::make_unique<xbase::cdx::MemoryStore>(bytes));
    exercise(*file);
  } catch (const xbase::Error& e) {
    if (e.condition() != xbase::condition::index_mismatch) std::abort();
  }
  return 0;
}
