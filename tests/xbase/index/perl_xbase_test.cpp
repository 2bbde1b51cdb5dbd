// A compound index written by the engine, read by Perl's XBase module: the same order and the
// same records for the same keys.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "host/codepage.h"
#include "index_fixture.h"

namespace xbase::testing_index {
namespace {

// Rows go into a table through the engine, which then answers a list of walks and seeks itself; a
// Perl script gets the same list in one run over the same files, and the two sets of answers are
// compared as text. A request, its expected answer and the script's output line are matched by
// position alone, so the two lists must grow together. A walk is answered with record numbers
// joined by blanks, a seek with one record number or "none".
struct Request {
  std::string tag;
  std::string type;
  std::string key;  // empty: a walk
};

class PerlXBase : public ::testing::Test, public IndexFixture {
 protected:
  // One line of Perl's answer per request.
  std::vector<std::string> ask_perl(const std::vector<Request>& requests) {
    std::string input;
    // The fields are split by tabs and the requests by line feeds, so neither may occur in a tag
    // or key. A walk still ends in a tab, with an empty last field.
    for (const Request& r : requests)
      input += (r.key.empty() ? "walk\t" : "seek\t") + r.tag + "\t" + r.type + "\t" + r.key + "\n";
    files().write_file("C:\\datos\\requests.txt", input);
    host::ProcessOptions options;
    options.stdin_path = files().native("C:\\datos\\requests.txt");
    options.stdout_path = files().native("C:\\datos\\answers.txt");
    // Perl's complaints land in the answers file, so the check below can print them when the run
    // fails.
    options.stderr_to_stdout = true;
    const auto result = host().processes().run(
        {"perl", testsupport::source_dir() + "/tests/xbase/index/perl/read_tags.pl",
         files().native("C:\\datos\\ventas.dbf"), files().native("C:\\datos\\ventas.cdx")},
        options);
    const std::string output = files().read_file("C:\\datos\\answers.txt");
    EXPECT_TRUE(result.succeeded()) << output;
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
};

std::string joined(const std::vector<std::uint32_t>& recnos) {
  std::string out;
  for (const auto r : recnos) out += (out.empty() ? "" : " ") + std::to_string(r);
  return out;
}

TEST_F(PerlXBase, ReadsTheEnginesTagsAndFindsTheSameRecords) {
  env().deleted_hidden = false;  // Perl walks every key, deleted rows included
  Table table = create("ventas.dbf", {{"CODIGO", FieldType::character, 6},
                                      {"NOMBRE", FieldType::character, 20},
                                      {"IMPORTE", FieldType::numeric, 10, 2}});
  std::mt19937 rng(77);
  static const char* words[] = {"peña", "NUBE", "álamo", "zeta", "oso", "ñandú", "mate"};
  const auto row = [&]() -> std::vector<Assignment> {
    // From -10000.00 to 9999.99, so the numeric keys cover both signs and still fit the column's
    // ten places.
    const int cents = static_cast<int>(rng() % 2000000) - 1000000;
    return {{"CODIGO", Value(std::to_string(100000 + rng() % 900000))},
            {"NOMBRE", Value(std::string(words[rng() % 7]) + " " + std::to_string(rng() % 300))},
            {"IMPORTE", Value(Decimal::from_parts(cents, 2))}};
  };
  for (int i = 0; i < 2500; ++i) table.append(row());
  auto index = TableIndex::attach(table);
  const auto tag = [](const char* name, const char* key) {
    TagSpec spec;
    spec.name = name;
    spec.key = key;
    spec.collation = "MACHINE";
    return spec;
  };
  index->create_tag(table, tag("CODIGO", "CODIGO"));
  index->create_tag(table, tag("NOMBRE", "UPPER(NOMBRE)"));
  index->create_tag(table, tag("IMPORTE", "IMPORTE"));
  // Then changes one at a time, so that Perl also reads pages the engine split and joined.
  for (int i = 0; i < 600; ++i) {
    // Of the 600 steps, 200 append and 400 rewrite a row in place; the deletion mark below falls
    // on 57 of the rewrites.
    if (i % 3 == 0) {
      table.append(row());
    } else {
      table.go_to(1 + static_cast<std::uint32_t>(rng() % table.record_count()));
      table.replace(row());
      if (i % 7 == 0) table.mark_deleted();
    }
  }

  std::vector<Request> requests;
  std::vector<std::string> expected;
  for (const auto& [name, type] : {std::pair{"CODIGO", "C"}, {"NOMBRE", "C"}, {"IMPORTE", "N"}}) {
    index->set_order(table, name);
    requests.push_back({name, type, ""});
    expected.push_back(joined(walk(table)));
  }
  const auto seek_case = [&](const char* name, const char* type, const std::string& key,
                             const Value& value) {
    index->set_order(table, name);
    // Near is asked for, so a miss that stops on a following key is recorded by that row's number;
    // "none" stands for not_found alone.
    const SeekResult result = index->seek(table, value, true);
    requests.push_back({name, type, key});
    expected.push_back(result == SeekResult::not_found ? "none" : std::to_string(table.recno()));
  };
  for (int i = 0; i < 40; ++i) {
    // Prefixes of two to six digits: i = 3 keeps five, i = 4 the whole code.
    const std::string code = std::to_string(100000 + rng() % 900000).substr(0, 2 + i % 5);
    seek_case("CODIGO", "C", code, Value(code));
    static const char* upper_words[] = {"PEÑA", "NUBE", "ÁLAMO", "ZETA", "OSO", "ÑANDÚ", "MATE 2"};
    // Cut after the change to cp1252, where a letter is one byte, so the cut cannot split "Ñ".
    // Perl gets these bytes, the engine the same text as UTF-8.
    const std::string name = host::cp1252::from_utf8(upper_words[rng() % 7]).substr(0, 1 + i % 6);
    seek_case("NOMBRE", "C", name, Value(host::cp1252::to_utf8(name)));
    const int cents = static_cast<int>(rng() % 2000000) - 1000000;
    const Decimal amount = Decimal::from_parts(cents, 2);
    seek_case("IMPORTE", "N", amount.to_string(), Value(amount));
  }
  // No code is above 999999, so this probes the end of the index, with a value one character
  // longer than the column.
  seek_case("CODIGO", "C", "999999z", Value("999999z"));

  const auto answers = ask_perl(requests);
  // Must stop the test on a mismatch, since the loop below indexes both lists by the same i.
  ASSERT_EQ(answers.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(answers[i], expected[i])
        << requests[i].tag << " " << (requests[i].key.empty() ? "walk" : requests[i].key);
}

}  // namespace
}  // namespace xbase::testing_index
