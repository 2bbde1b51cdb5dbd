// The B-tree of one tag against a plain ordered set, through inserts, erases, builds and
// reopening the bytes it wrote.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "xbase/cdx/btree.h"
#include "xbase/cdx/compound_file.h"
#include "xbase/error.h"

namespace xbase::cdx {
namespace {

using Pair = std::pair<std::string, std::uint32_t>;

// Random keys go into a BTree and into a std::set of pairs side by side, and the two must hold the
// same pairs in the same order: by key, then by record number. The tree is reached through a
// CompoundFile over a MemoryStore and read back by walking its positions, by entries() or by
// searches. Tests that reopen a file call flush() before they take the store's bytes. Later tests
// cover search bounds, the tag directory, damaged bytes and the byte counts used in leaf
// compression. Seeds are fixed, so a failure repeats.
std::string word(std::mt19937& rng, std::size_t length) {
  // Few letters and trailing blanks, so keys share prefixes and compress.
  std::string key(length, ' ');
  // From none to length letters, so a key can be wholly blank or fill its width. Length 1 leaves
  // five possible keys, a blank or A to D, and many pairs then differ by record number alone.
  const std::size_t used = rng() % (length + 1);
  for (std::size_t i = 0; i < used; ++i) key[i] = static_cast<char>('A' + rng() % 4);
  return key;
}

std::vector<Pair> walk_forward(BTree& tree) {
  std::vector<Pair> out;
  for (Position at = tree.first(); at.valid(); at = tree.next(at))
    out.emplace_back(std::string(tree.key(at)), tree.recno(at));
  return out;
}

std::vector<Pair> walk_backward(BTree& tree) {
  std::vector<Pair> out;
  for (Position at = tree.last(); at.valid(); at = tree.previous(at))
    out.emplace_back(std::string(tree.key(at)), tree.recno(at));
  // Reversed so that both walks compare with the same ascending list, while a fault in previous()
  // shows up apart from one in next().
  std::reverse(out.begin(), out.end());
  return out;
}

TagInfo text_tag(std::string name, std::uint16_t length) {
  TagInfo info;
  info.name = std::move(name);
  info.key = "NOMBRE";
  info.key_length = length;
  return info;
}

// A file with one tag "T" built in bulk over `pairs`.
std::unique_ptr<CompoundFile> built(const std::set<Pair>& pairs, std::uint16_t length) {
  std::vector<Entry> sorted;
  // The set iterates by key and then record number, so the entries reach add_tag already sorted.
  for (const auto& [key, recno] : pairs) sorted.push_back({key, recno});
  auto file = CompoundFile::create(std::make_unique<MemoryStore>(),
                                   static_cast<std::uint32_t>(pairs.size()));
  file->add_tag(text_tag("T", length), sorted);
  return file;
}

class TreeCase : public testing::TestWithParam<std::uint16_t> {};

TEST_P(TreeCase, MixedInsertsAndErasesMatchAnOrderedSet) {
  const std::uint16_t length = GetParam();
  std::mt19937 rng(length);
  auto file = CompoundFile::create(std::make_unique<MemoryStore>(), 0);
  file->add_tag(text_tag("T", length), {});
  std::set<Pair> expected;
  for (int round = 0; round < 6000; ++round) {
    BTree& tree = file->tree("T");
    // Two rounds in three insert, so about 4000 inserts against 2000 erases leave a tree of some
    // 2000 pairs. An empty set forces an insert, which also keeps the modulus below from being
    // zero.
    if (expected.empty() || rng() % 3 != 0) {
      Pair pair{word(rng, length), static_cast<std::uint32_t>(1 + rng() % 100000)};
      // A pair drawn twice leaves the set as it was, so the final comparison holds only if the
      // tree also keeps it once.
      tree.insert(pair.first, pair.second);
      expected.insert(pair);
    } else {
      auto victim = expected.begin();
      std::advance(victim, rng() % expected.size());
      ASSERT_TRUE(tree.erase(victim->first, victim->second));
      expected.erase(victim);
    }
    if (round % 1000 == 999) file->flush();
  }
  file->flush();
  const std::vector<Pair> want(expected.begin(), expected.end());
  EXPECT_EQ(walk_forward(file->tree("T")), want);
  EXPECT_EQ(walk_backward(file->tree("T")), want);

  // What was written reads back the same, every node checked.
  const auto& bytes = static_cast<MemoryStore&>(file->store()).bytes();
  // The second file gets nothing but the bytes, so what the first holds in memory cannot hide
  // something written wrong.
  auto reopened = CompoundFile::open(std::make_unique<MemoryStore>(bytes));
  EXPECT_EQ(reopened->tree("T").entries(), want);
}

TEST_P(TreeCase, BuiltTreeEqualsItsInputAndTakesChanges) {
  const std::uint16_t length = GetParam();
  std::mt19937 rng(length + 1);
  std::set<Pair> expected;
  for (std::uint32_t r = 1; r <= 5000; ++r) expected.emplace(word(rng, length), r);
  auto file = built(expected, length);
  file->flush();
  EXPECT_EQ(file->tree("T").entries(), std::vector<Pair>(expected.begin(), expected.end()));

  // Erase everything: the tree shrinks back to an empty root.
  for (const auto& [key, recno] : expected) ASSERT_TRUE(file->tree("T").erase(key, recno));
  file->flush();
  EXPECT_FALSE(file->tree("T").first().valid());
  EXPECT_TRUE(file->tree("T").entries().empty());
}

TEST_P(TreeCase, LookUpsFromWhereTheLastOneStoodFindWhatAFullLookUpFinds) {
  const std::uint16_t length = GetParam();
  std::mt19937 rng(length + 2);
  std::set<Pair> pairs;
  for (std::uint32_t r = 1; r <= 3000; ++r) pairs.emplace(word(rng, length), r);
  auto file = built(pairs, length);
  BTree& tree = file->tree("T");
  // Probes of every length, from positions near and far: the last answer, the first and last
  // pairs, and past the end.
  Position near = tree.first();
  for (int i = 0; i < 4000; ++i) {
    std::string probe = word(rng, length).substr(0, 1 + rng() % length);
    // i = 0, 35, 70 and so on meet both this condition and the next, which can put the probe at
    // one end of the tree and the starting position at the other.
    if (i % 5 == 0) probe = rng() % 2 ? pairs.begin()->first : pairs.rbegin()->first;
    if (i % 7 == 0) near = rng() % 2 ? tree.first() : tree.last();
    const Position full = tree.lower_bound(probe);
    EXPECT_EQ(tree.lower_bound_near(probe, near), full) << "[" << probe << "]";
    // A probe past the last pair gives an invalid position, which is not kept as a starting point.
    if (full.valid()) near = full;
  }
}

INSTANTIATE_TEST_SUITE_P(KeyLengths, TreeCase, testing::Values(1, 6, 30, 240));

TEST(TreeSearch, BoundsComparePrefixesAndRecordNumbers) {
  auto file = CompoundFile::create(std::make_unique<MemoryStore>(), 0);
  file->add_tag(text_tag("T", 4), {});
  BTree& tree = file->tree("T");
  tree.insert("AB  ", 3);
  tree.insert("ABC ", 1);
  tree.insert("AB  ", 1);
  tree.insert("B   ", 2);
  // 0 stands for an invalid position; none of the four pairs uses it as a record number.
  const auto at = [&](Position p) { return p.valid() ? tree.recno(p) : 0u; };
  EXPECT_EQ(at(tree.lower_bound("AB")), 1u);  // "AB  " #1
  EXPECT_EQ(tree.key(tree.lower_bound("ABC")), "ABC ");
  EXPECT_EQ(at(tree.lower_bound("AB  ", 2)), 3u);  // "AB  " #3
  // Every key starting with AB is passed over, "ABC " included, so the bound is the next key.
  EXPECT_EQ(tree.key(tree.upper_bound("AB")), "B   ");
  EXPECT_EQ(at(tree.lower_bound("C")), 0u);
  EXPECT_FALSE(tree.find("AB  ", 2).valid());
  EXPECT_TRUE(tree.find("AB  ", 3).valid());
}

TEST(TagDirectory, TagsKeepTheirDescriptionAndOrder) {
  auto file = CompoundFile::create(std::make_unique<MemoryStore>(), 7);
  TagInfo codigo = text_tag("codigo", 5);
  codigo.key = "STR(CODIGO,5)+DTOS(FECHA)";
  codigo.filter = "!DELETED()";
  codigo.descending = true;
  codigo.type = TagType::candidate;
  codigo.collation = Collation::spanish;
  file->add_tag(codigo, {});
  file->add_tag(text_tag("ALFA", 3), {});
  file->flush();
  auto reopened = CompoundFile::open(
      std::make_unique<MemoryStore>(static_cast<MemoryStore&>(file->store()).bytes()));
  const auto tags = reopened->tags();
  ASSERT_EQ(tags.size(), 2u);
  // The name went in as "codigo" and comes back in capitals; remove_tag below finds it under yet
  // another casing.
  EXPECT_EQ(tags[0].name, "CODIGO");
  EXPECT_EQ(tags[0].key, "STR(CODIGO,5)+DTOS(FECHA)");
  EXPECT_EQ(tags[0].filter, "!DELETED()");
  EXPECT_TRUE(tags[0].descending);
  EXPECT_EQ(tags[0].type, TagType::candidate);
  EXPECT_EQ(tags[0].collation, Collation::spanish);
  EXPECT_EQ(tags[1].name, "ALFA");
  EXPECT_EQ(reopened->record_count(), 7u);

  ASSERT_TRUE(reopened->remove_tag("Codigo"));
  reopened->flush();
  EXPECT_EQ(reopened->tags().size(), 1u);
}

TEST(TagDirectory, DamagedBytesAreConditionOneHundredFourteen) {
  auto file = CompoundFile::create(std::make_unique<MemoryStore>(), 0);
  std::vector<std::string> keys;
  // Six-character keys from "100000" to "102999" ascend with i, so the entries are sorted as
  // built.
  for (int i = 0; i < 3000; ++i) keys.push_back(std::to_string(100000 + i));
  std::vector<Entry> sorted;
  for (std::size_t i = 0; i < keys.size(); ++i)
    sorted.push_back({keys[i], static_cast<std::uint32_t>(i + 1)});
  file->add_tag(text_tag("T", 6), sorted);
  file->flush();
  const std::string good = static_cast<MemoryStore&>(file->store()).bytes();

  std::mt19937 rng(7);
  int refused = 0;
  for (int trial = 0; trial < 300; ++trial) {
    std::string bad = good;
    // Four random bytes are overwritten. A hit may land on a byte that makes no difference or put
    // back the same value, so a trial may pass without an error and just the total is checked.
    for (int k = 0; k < 4; ++k) bad[rng() % bad.size()] = static_cast<char>(rng());
    try {
      auto opened = CompoundFile::open(std::make_unique<MemoryStore>(bad));
      for (const auto& tag : opened->tags()) opened->tree(tag.name).entries();
    } catch (const Error& e) {
      EXPECT_EQ(e.condition(), condition::index_mismatch);
      ++refused;
    }
  }
  EXPECT_GT(refused, 0);
  EXPECT_THROW(CompoundFile::open(std::make_unique<MemoryStore>(good.substr(0, 700))), Error);
}

}  // namespace
}  // namespace xbase::cdx

namespace xbase::cdx {
namespace {

// The leaf compression counts, worked out a word at a time, against plain byte loops.
TEST(LeafCompression, CountsMatchByteByByteCounting) {
  std::mt19937 rng(5);
  for (int round = 0; round < 20'000; ++round) {
    const std::size_t length = 1 + rng() % 40;
    const char blank = rng() % 2 ? ' ' : '\0';
    std::string a = word(rng, length), b = a;
    for (std::size_t i = rng() % (length + 1); i < length; ++i)
      b[i] = rng() % 3 == 0 ? blank : static_cast<char>('A' + rng() % 3);
    // b was copied earlier and keeps its spaces, which are ordinary bytes when the blank is NUL;
    // just those of a turn into blanks.
    if (blank == '\0') std::replace(a.begin(), a.end(), ' ', '\0');
    std::size_t trailing = 0;
    while (trailing < b.size() && b[b.size() - 1 - trailing] == blank) ++trailing;
    ASSERT_EQ(detail::trailing_blanks(b, blank), trailing) << round;
    const std::size_t a_trailing = detail::trailing_blanks(a, blank);
    // Bytes counted as trailing blanks do not count again as shared. With a = "AB  " and b = "AB
    // C", the trailing counts are 2 and 0, the limit is min(2, 4) = 2, and the shared count is 2
    // although the third bytes match too.
    const std::size_t limit = std::min(a.size() - a_trailing, b.size() - trailing);
    std::size_t same = 0;
    while (same < limit && a[same] == b[same]) ++same;
    ASSERT_EQ(detail::duplicate_bytes(a, a_trailing, b, trailing), same) << round;
  }
}

}  // namespace
}  // namespace xbase::cdx
