// Writes the seed inputs of fuzz_cdx_file: compound index files as the engine writes them for
// small tables (one tag and several; text, number and date keys; a FOR filter, descending and
// candidate tags, each collation; a tree deep enough to have inner pages; changes after the
// build so that pages were split and joined).
//   fuzz_cdx_file_seeds OUT_FOLDER
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "host/files.h"
#include "xbase/cdx/table_index.h"
#include "xbase/decimal.h"
#include "xbase/environment.h"
#include "xbase/table.h"

namespace fs = std::filesystem;

namespace {

// Fills in only the name, key and collation. Filter, direction and tag type keep the defaults of
// TagSpec, so a caller that needs others sets them on the returned spec.
xbase::TagSpec tag(const char* name, const char* key, const char* collation = "MACHINE") {
  xbase::TagSpec spec;
  spec.name = name;
  spec.key = key;
  spec.collation = collation;
  return spec;
}

// The name serves both as the table's name on the scratch drive and as the output file's name, so
// it must be unique: a later seed of the same name would replace the earlier output.
struct Seed {
  const char* name;
  int rows;
  std::vector<xbase::TagSpec> tags;
  bool changes;  // rows changed and deleted after the tags were built
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: fuzz_cdx_file_seeds OUT_FOLDER\n";
    return 2;
  }
  const fs::path out = argv[1];
  fs::create_directories(out);
  // mkdtemp writes the real folder name over the X's, so this must be a writable array.
  char pattern[] = "/tmp/velmora-cdx-seeds-XXXXXX";
  if (!::mkdtemp(pattern)) return 1;
  const fs::path work = pattern;
  const host::FileSystem files({{'C', work.string()}}, "C:\\");
  xbase::Environment env = xbase::Environment::working();

  std::vector<Seed> seeds;
  seeds.push_back({"one_text_tag", 12, {tag("CODIGO", "CODIGO")}, false});
  {
    auto filtered = tag("ACTIVOS", "DTOS(ALTA)+CODIGO");
    filtered.filter = "IMPORTE > 0";
    auto descending = tag("IMPORTE", "IMPORTE");
    descending.descending = true;
    auto candidate = tag("CLAVE", "STR(ID,6)");
    candidate.type = xbase::cdx::TagType::candidate;
    seeds.push_back({"filter_descending_candidate", 60, {filtered, descending, candidate}, false});
  }
  seeds.push_back({"collations",
                   40,
                   {tag("GENERAL", "NOMBRE", "GENERAL"), tag("SPANISH", "UPPER(NOMBRE)", "SPANISH"),
                    tag("FECHA", "ALTA")},
                   false});
  seeds.push_back(
      {"deep_tree_after_changes", 3000, {tag("NOMBRE", "NOMBRE"), tag("ID", "ID")}, true});

  // One generator with a fixed start feeds all the seeds in turn, so adding, resizing or
  // reordering a seed changes the rows of those after it.
  std::mt19937 rng(1234);
  static const char* words[] = {"peña", "NUBE", "álamo", "zeta", "oso", "ñandú", "mate"};
  for (const Seed& seed : seeds) {
    const std::string path = std::string("C:\\") + seed.name + ".dbf";
    xbase::Table table = xbase::Table::create(files, path,
                                              {{"ID", xbase::FieldType::integer},
                                               {"CODIGO", xbase::FieldType::character, 8},
                                               {"NOMBRE", xbase::FieldType::character, 24},
                                               {"IMPORTE", xbase::FieldType::numeric, 10, 2},
                                               {"ALTA", xbase::FieldType::date}},
                                              env, true);
    // Only the id is chosen by the caller; codes, names and dates are drawn and can repeat. Days
    // stop at 28 so that every month accepts them.
    const auto row = [&](int id) -> std::vector<xbase::Assignment> {
      // Gives -50000 to 149999, that is -500.00 to 1499.99, so the "IMPORTE > 0" filter has rows
      // to leave out. The cast comes before the subtraction because rng() is unsigned and would
      // wrap.
      const int cents = static_cast<int>(rng() % 200000) - 50000;
      return {{"ID", xbase::Value(static_cast<std::int32_t>(id))},
              {"CODIGO", xbase::Value(std::to_string(10000 + rng() % 90000))},
              {"NOMBRE",
               xbase::Value(std::string(words[rng() % 7]) + " " + std::to_string(rng() % 500))},
              {"IMPORTE", xbase::Value(xbase::Decimal::from_parts(cents, 2))},
              {"ALTA", xbase::Value(xbase::Date{2020 + static_cast<int>(rng() % 6),
                                                1 + static_cast<int>(rng() % 12),
                                                1 + static_cast<int>(rng() % 28)})}};
    };
    for (int i = 1; i <= seed.rows; ++i) table.append(row(i));
    {
      // Tags are built over the rows already appended, and the changes follow while the index is
      // attached. The inner block ends the index object before the table is closed and its file
      // copied.
      auto index = xbase::TableIndex::attach(table);
      for (const auto& spec : seed.tags) index->create_tag(table, spec);
      if (seed.changes) {
        for (int i = 0; i < 400; ++i) {
          // Record numbers start at 1, hence the added one. The same row can be drawn more than
          // once.
          table.go_to(1 + static_cast<std::uint32_t>(rng() % table.record_count()));
          // New ids continue after the appended ones: 3000 rows get replacements numbered 3001 to
          // 3400.
          table.replace(row(seed.rows + 1 + i));
          if (i % 5 == 0) table.mark_deleted();
        }
      }
    }
    table.close();
    fs::copy_file(work / (std::string(seed.name) + ".cdx"), out / seed.name,
                  fs::copy_options::overwrite_existing);
  }
  std::error_code ec;
  // The error_code form keeps a failed clean-up from throwing once the seeds are written.
  fs::remove_all(work, ec);
  std::cout << "fuzz_cdx_file_seeds: " << seeds.size() << " files in " << out.string() << "\n";
  return 0;
}
