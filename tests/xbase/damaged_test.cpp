/*
 * Checks how the table reader treats files with broken bytes, missing pieces or older layouts. The
 * images come either from a table that the engine wrote, changed at computed offsets, or from
 * old_layout, which builds one byte by byte. Both are stored through the fixture's files and read
 * back through Table. Broken content has to end in one condition, whether opening or reading a
 * field reveals it, while a file that is no table, a missing memo and a missing table each have
 * their own.
 */
#include <cstring>
#include <functional>
#include <string>

#include "host/files.h"
#include "table_fixture.h"

namespace {

using namespace xbase;
using xbase_test::column;
using xbase_test::expect_condition;

// Low byte first, as the table header stores its numbers: 60000 is 0xEA60 and becomes 60 EA. The
// string must already reach past the bytes written; the same goes for the two functions below.
void put_u16(std::string& s, std::size_t at, unsigned v) {
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>(v >> 8 & 0xFF);
}
void put_u32(std::string& s, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i)
    s[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i) & 0xFF);
}
// High byte first, the order of the memo file, so 9 becomes 00 00 00 09.
void put_be32(std::string& s, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i)
    s[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (24 - 8 * i) & 0xFF);
}

// A table of the older layouts: 32-byte prologue, descriptors, 0x0D, no backlink area.
std::string old_layout(char version,
                       const std::vector<std::tuple<std::string, char, int, int>>& fields,
                       const std::vector<std::string>& rows) {
  // Starts at 1 for the deleted flag in front of the fields. Widths 6, 7, 8 and 1 give a record of
  // 23 bytes.
  int record_length = 1;
  for (const auto& f : fields) record_length += std::get<2>(f);
  // Also the offset of the first record: four fields give 32 + 128 + 1 = 161.
  const std::size_t header = 32 + 32 * fields.size() + 1;
  std::string s(header, '\0');
  s[0] = version;
  // Date of the last update: year less 1900, month, day.
  s[1] = 99, s[2] = 1, s[3] = 1;
  put_u32(s, 4, static_cast<std::uint32_t>(rows.size()));
  put_u16(s, 8, static_cast<unsigned>(header));
  put_u16(s, 10, static_cast<unsigned>(record_length));
  std::size_t at = 32;
  for (const auto& [name, type, width, decimals] : fields) {
    // No terminator is copied; the zero fill ends the name. Names may have at most ten characters,
    // or they would run up to the type byte at 11.
    std::memcpy(&s[at], name.data(), name.size());
    s[at + 11] = type;
    s[at + 16] = static_cast<char>(width);
    s[at + 17] = static_cast<char>(decimals);
    at += 32;
  }
  // After the loop this offset is just past the last descriptor, the final byte of the header.
  s[at] = 0x0D;
  // Rows are added as given, so each must bring its deleted flag and have exactly the record
  // length.
  for (const auto& r : rows) s += r;
  s += '\x1A';
  return s;
}

class Damaged : public xbase_test::TableTest {
 protected:
  // A good table with a memo, as bytes, to break in the cases below.
  void make_good() {
    Table t = Table::create(files(), "C:\\data\\good.dbf",
                            {column("N", FieldType::numeric, 5, 1), column("D", FieldType::date),
                             column("M", FieldType::memo)},
                            env);
    for (int i = 0; i < 4; ++i)
      t.append({{"N", std::int32_t{i}}, {"D", Date{2026, 1, 2}}, {"M", "memo text"}});
  }
  std::string read(const char* path) { return files().read_file(path); }
  void write(const char* path, const std::string& bytes) { files().write_file(path, bytes); }
  Table open() { return Table::open(files(), "C:\\data\\good.dbf", OpenMode::shared, env); }
  // Opens and reads every field of every row.
  void read_all() {
    // Opening belongs to the reading here, so a condition raised by open or by get reaches the
    // caller alike.
    Table t = open();
    for (t.go_top(); !t.eof(); t.skip())
      for (std::size_t i = 0; i < t.structure().size(); ++i) (void)t.get(i);
  }
};

TEST_F(Damaged, BrokenTablesAreConditionTwoThousandNinetyOne) {
  make_good();
  const std::string dbf = read("C:\\data\\good.dbf");
  const std::string fpt = read("C:\\data\\good.fpt");
  // 32 + 96 + 1 + 263 = 392, the last term being the backlink area that old_layout lacks. The
  // record's deleted flag is at 392, so N starts at 393, D at 398 and M at 406.
  const std::size_t header = 32 + 3 * 32 + 1 + 263;
  const std::size_t field_n = header + 1;
  const std::size_t field_d = header + 1 + 5;
  const std::size_t field_m = header + 1 + 5 + 8;
  // Each case may change the table, the memo file or both. Descriptors start at 32, 64 and 96,
  // with the type at +11 and the width at +16, so 64 + 16 is the width of D. A record has 18
  // bytes, so keeping 30 after the header cuts the second row. In "2026:102" the colon is the
  // character right after 9, which a digit check without an upper bound would let through.
  struct Case {
    const char* what;
    std::function<void(std::string&, std::string&)> damage;
  } cases[] = {
      {"rows cut off", [&](std::string& d, std::string&) { d.resize(header + 30); }},
      {"header cut off", [&](std::string& d, std::string&) { d.resize(40); }},
      {"header longer than the file", [&](std::string& d, std::string&) { put_u16(d, 8, 60000); }},
      {"record count beyond the file",
       [&](std::string& d, std::string&) { put_u32(d, 4, 1000000); }},
      {"fields wider than the record", [&](std::string& d, std::string&) { put_u16(d, 10, 6); }},
      {"no descriptor terminator", [&](std::string& d, std::string&) { d[32 + 3 * 32] = 'X'; }},
      {"field width zero", [&](std::string& d, std::string&) { d[32 + 16] = 0; }},
      {"unknown field type", [&](std::string& d, std::string&) { d[32 + 11] = 'Z'; }},
      {"date of the wrong width", [&](std::string& d, std::string&) { d[64 + 16] = 9; }},
      {"letters in a number",
       [&](std::string& d, std::string&) { d.replace(field_n, 5, "  1x2"); }},
      {"impossible date", [&](std::string& d, std::string&) { d.replace(field_d, 8, "20261341"); }},
      {"date with a sign past the digits",
       [&](std::string& d, std::string&) { d.replace(field_d, 8, "2026:102"); }},
      {"date half blank", [&](std::string& d, std::string&) { d.replace(field_d, 8, "2026    "); }},
      {"number with two points",
       [&](std::string& d, std::string&) { d.replace(field_n, 5, "1.2.3"); }},
      {"number broken by a blank",
       [&](std::string& d, std::string&) { d.replace(field_n, 5, " 1 2 "); }},
      {"a sign and nothing else",
       [&](std::string& d, std::string&) { d.replace(field_n, 5, "   -."); }},
      {"memo block beyond the memo file",
       [&](std::string& d, std::string&) { put_u32(d, field_m, 900000); }},
      {"memo block inside the memo header",
       [&](std::string& d, std::string&) { put_u32(d, field_m, 3); }},
      {"memo longer than its file",
       [&](std::string&, std::string& m) { put_be32(m, 512 + 4, 0x7FFFFFF0); }},
      {"memo header cut off", [&](std::string&, std::string& m) { m.resize(5); }},
      {"memo block size zero", [&](std::string&, std::string& m) { m[6] = m[7] = 0; }},
  };
  for (const auto& c : cases) {
    // Fresh copies keep one case's damage out of the next. Both files are written each time,
    // because the case before may have broken the one that this case leaves alone.
    std::string d = dbf, m = fpt;
    c.damage(d, m);
    write("C:\\data\\good.dbf", d);
    write("C:\\data\\good.fpt", m);
    SCOPED_TRACE(c.what);
    expect_condition(condition::damaged, [&] { read_all(); });
  }
  // The original bytes must still read without a condition, which shows that the failures above
  // came from the damage and not from the rewriting.
  write("C:\\data\\good.dbf", dbf);
  write("C:\\data\\good.fpt", fpt);
  read_all();
}

// The scale stays at the column's 2 whatever is stored. 1.005 rounds up to 1.01, and -0.004 rounds
// to a zero without a sign. The last case is 12345678901234567890 hundredths, more than a signed
// 64-bit integer holds.
TEST_F(Damaged, NumbersInEveryFormThatWritersLeave) {
  // One N(20,2) column; each case puts its bytes in the field and reads the value back.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"               12.50", "12.50"},
      {"              -12.50", "-12.50"},
      {"+3                  ", "3.00"},
      {"                  7.", "7.00"},
      {"                 .25", "0.25"},
      {"              -0.004", "0.00"},  // more decimals than the column: rounded
      {"               1.005", "1.01"},
      {"                   0", "0.00"},
      {"                    ", "0.00"},
      {std::string(20, '\0'), "0.00"},
      {"00000000000000012.50", "12.50"},  // more than 18 digits, most of them leading zeros
      {"123456789012345678.9", "123456789012345678.90"},
  };
  for (const auto& [stored, shown] : cases) {
    // The blank in front is the flag of a record that isn't deleted.
    write("C:\\data\\n.dbf", old_layout(0x03, {{"N", 'N', 20, 2}}, {" " + stored}));
    Table t = Table::open(files(), "C:\\data\\n.dbf", OpenMode::shared, env);
    t.go_top();
    EXPECT_EQ(t.get("N").number().to_string(), shown) << "[" << stored << "]";
    EXPECT_EQ(t.get("N").number().scale(), 2) << "[" << stored << "]";
  }
}

TEST_F(Damaged, NotATableAndMissingMemo) {
  make_good();
  const std::string dbf = read("C:\\data\\good.dbf");
  // An empty file is no table at all, whereas a header cut off at 40 bytes counts as damaged.
  write("C:\\data\\good.dbf", "");
  expect_condition(condition::not_a_table, [&] { open(); });
  std::string other = dbf;
  // Just the version byte changes, so it alone makes the file not a table.
  other[0] = 0x7B;
  write("C:\\data\\good.dbf", other);
  expect_condition(condition::not_a_table, [&] { open(); });
  // With the table whole again, the lost memo file is the one thing wrong, and open reports it
  // before a memo field is read.
  write("C:\\data\\good.dbf", dbf);
  files().remove_file("C:\\data\\good.fpt");
  expect_condition(condition::memo_missing, [&] { open(); });
  expect_condition(condition::file_not_found,
                   [&] { Table::open(files(), "C:\\data\\none.dbf", OpenMode::shared, env); });
}

TEST_F(Damaged, ReadsTheOlderLayouts) {
  write(
      "C:\\data\\d3.dbf",
      old_layout(
          0x03, {{"NAME", 'C', 6, 0}, {"AMOUNT", 'N', 7, 2}, {"DAY", 'D', 8, 0}, {"OK", 'L', 1, 0}},
          {" Ana     12.50"
           "20240229"
           "T",
           "*Luis    -3.00"
           "        "
           "F"}));
  Table d3 = Table::open(files(), "C:\\data\\d3.dbf", OpenMode::shared, env);
  d3.go_top();
  EXPECT_EQ(d3.get("NAME").text(), "Ana   ");
  EXPECT_EQ(d3.get("AMOUNT").number().to_string(), "12.50");
  EXPECT_EQ(d3.get("DAY").date(), (Date{2024, 2, 29}));
  EXPECT_TRUE(d3.get("OK").logical());
  d3.skip();
  EXPECT_TRUE(d3.eof());  // the second row is deleted
  // The count includes the deleted row that skip passed over.
  EXPECT_EQ(d3.record_count(), 2u);

  // FoxPro 2 with a memo: pointers are ten ASCII digits into the FPT file.
  write("C:\\data\\f2.dbf",
        old_layout(static_cast<char>(0xF5), {{"K", 'N', 3, 0}, {"NOTES", 'M', 10, 0}},
                   {"   1         8", "   2          "}));
  // Blocks have 64 bytes, so pointer 8 in the first row leads to byte 512, right after the memo
  // header.
  std::string memo(512 + 64, '\0');
  // The next free block: the memo takes 8 + 5 bytes and fits in block 8.
  put_be32(memo, 0, 9);
  memo[7] = 64;
  // A memo block starts with its type, 1 for text, then the length in bytes, then the data.
  put_be32(memo, 512, 1);
  put_be32(memo, 516, 5);
  // E9 is é in the code page: five bytes in the file, six once converted to UTF-8.
  std::memcpy(&memo[520], "caf\xE9!", 5);
  write("C:\\data\\f2.fpt", memo);
  Table f2 = Table::open(files(), "C:\\data\\f2.dbf", OpenMode::shared, env);
  f2.go_top();
  EXPECT_EQ(f2.get("NOTES").text(), "café!");
  f2.skip();
  // A blank pointer means that the record has no memo, and it reads as empty text.
  EXPECT_EQ(f2.get("NOTES").text(), "");
}

}  // namespace
