// Independent readers and writers of the format: python3-dbf and pgdbf.
#include <array>
#include <cstdio>
#include <string>

#include "host/files.h"
#include "table_fixture.h"

namespace {

using namespace xbase;
using xbase_test::column;
using xbase_test::dec;

// Runs a shell command and returns what it wrote to standard output, or an empty string if the
// pipe can't be opened. The exit status is dropped, so callers add 2>&1 to make error messages
// appear in the text they compare.
std::string run(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  std::array<char, 4096> chunk;
  std::size_t n;
  while ((n = fread(chunk.data(), 1, chunk.size(), pipe)) > 0) out.append(chunk.data(), n);
  // Waits for the command to end, so files it wrote are complete before a test opens them.
  pclose(pipe);
  return out;
}

// Prints each record as one line: deleted flag, then every field in a plain form.
constexpr const char* python_reader = R"PY(
import sys, dbf, datetime, decimal
t = dbf.Table(sys.argv[1])
t.open(dbf.READ_ONLY)
out = []
for rec in t:
    parts = ['*' if dbf.is_deleted(rec) else ' ']
    for name in t.field_names:
        kind, width, decimals, _ = t.field_info(name)
        kind = chr(kind) if isinstance(kind, int) else str(kind)
        v = rec[name]
        if v is None:
            parts.append('')
        elif kind in 'NF':
            parts.append('%.*f' % (decimals, v))
        elif kind == 'Y':
            parts.append('%.4f' % v)
        elif kind == 'B':
            parts.append(repr(float(v)))
        elif kind == 'T':
            parts.append(v.strftime('%Y-%m-%d %H:%M:%S'))
        elif kind == 'D':
            parts.append(v.strftime('%Y-%m-%d'))
        elif kind == 'L':
            parts.append('T' if v else 'F')
        else:
            parts.append(str(v).rstrip())
    out.append('|'.join(parts))
t.close()
sys.stdout.write('\n'.join(out) + '\n')
)PY";

// Adds to the table fixture a way to run Python scripts on files of the test's own file system.
class CrossCheck : public xbase_test::TableTest {
 protected:
  std::string python(const std::string& script, const std::string& arg) {
    files().write_file("C:\\script.py", script);
    return run("/usr/bin/python3 " + native("C:\\script.py") + " " + arg + " 2>&1");
  }
};

TEST_F(CrossCheck, PythonDbfAndPgdbfReadWhatTheEngineWrites) {
  // The line break and the characters outside ASCII test how the memo is stored and how its text
  // is converted to the table's code page.
  const std::string long_memo = "Primera línea del memo\r\n" + std::string(300, 'x') + " ñ €";
  {
    // The table lives in this inner block, so it is destroyed before the other programs open its
    // files.
    Table t = Table::create(
        files(), "C:\\data\\cross.dbf",
        {column("NAME", FieldType::character, 20), column("AMOUNT", FieldType::numeric, 12, 2),
         column("RATE", FieldType::floating, 10, 4), column("QTY", FieldType::integer),
         column("PRICE", FieldType::currency), column("DAY", FieldType::date),
         column("STAMP", FieldType::datetime), column("OK", FieldType::logical),
         column("NOTES", FieldType::memo), column("RATIO", FieldType::double_, 0, 3)},
        env);
    t.append({{"NAME", "Ñandú café"},
              {"AMOUNT", dec("1234.56")},
              {"RATE", dec("-0.1250")},
              {"QTY", std::int32_t{-7}},
              {"PRICE", dec("19.9900")},
              {"DAY", Date{2026, 2, 28}},
              {"STAMP", DateTime::from_parts(Date{2026, 2, 28}, 18, 30, 5)},
              {"OK", true},
              {"NOTES", long_memo},
              {"RATIO", 2.5}});
    t.append({{"NAME", "segundo"},
              {"AMOUNT", dec("-0.05")},
              {"QTY", std::int32_t{123456}},
              {"OK", false},
              {"NOTES", "corto"}});
    // append leaves the new record current, so this marks "segundo".
    t.mark_deleted();
    t.append({{"NAME", "tercero"}, {"AMOUNT", dec("99999999.99")}, {"DAY", Date{1999, 12, 31}}});
  }
  const std::string got = python(python_reader, native("C:\\data\\cross.dbf"));
  // Fields left out of an append come back blank where the format has a blank form: the float, the
  // date, the datetime and the logical. Integer, currency and double fields show zero instead. The
  // memo's line break makes the first record span two lines.
  const std::string expected =
      " |Ñandú café|1234.56|-0.1250|-7|19.9900|2026-02-28|2026-02-28 18:30:05|T|" + long_memo +
      "|2.5\n" + "*|segundo|-0.05||123456|0.0000|||F|corto|0.0\n" +
      " |tercero|99999999.99||0|0.0000|1999-12-31||||0.0\n";
  EXPECT_EQ(got, expected);

  const std::string sql = run("pgdbf -s cp1252 -m " + native("C:\\data\\cross.fpt") + " " +
                              native("C:\\data\\cross.dbf") + " 2>&1");
  // pgdbf writes a datetime as J, the Julian day number and the time, so the day is computed here.
  const std::string stamp = "J" + std::to_string(Date{2026, 2, 28}.julian()) + " 18:30:05";
  // Tabs and newlines separate fields and rows in this output, so the memo's CR LF appears as the
  // escapes \r\n. The double has three decimals, as its column declares.
  const std::string first = "Ñandú café\t1234.56\t-0.1250\t-7\t19.9900\t2026-02-28\t" + stamp +
                            "\tt\tPrimera línea del memo\\r\\n" + std::string(300, 'x') +
                            " ñ €\t2.500\n";
  // A blank float or datetime becomes the null mark \N, but a blank logical becomes f, where the
  // Python reader shows nothing.
  const std::string third = "tercero\t99999999.99\t\\N\t0\t0.0000\t1999-12-31\t\\N\tf\t\t0.000\n";
  // The rows are searched for, since the output also holds the SQL statements around them.
  EXPECT_NE(sql.find(first), std::string::npos) << sql;
  EXPECT_NE(sql.find(third), std::string::npos) << sql;
  EXPECT_EQ(sql.find("segundo"), std::string::npos);  // deleted rows are left out
}

TEST_F(CrossCheck, TheEngineReadsWhatPythonDbfWrites) {
  // The first row fills all the fields; the second holds the edge cases: a negative fraction, no
  // date, no time, an empty memo and the deleted mark.
  constexpr const char* writer = R"PY(
import sys, dbf, datetime, decimal
t = dbf.Table(sys.argv[1], 'name C(15); amount N(10,2); qty I; day D; ok L; notes M; stamp T; price Y; ratio B',
              dbf_type='vfp', codepage='cp1252')
t.open(dbf.READ_WRITE)
t.append(('José Núñez', 1500.25, -3, datetime.date(2025, 7, 9), True, 'memo de José ' + 'y' * 200,
          datetime.datetime(2025, 7, 9, 8, 1, 2), decimal.Decimal('12.3456'), 0.75))
t.append(('vacío', -0.5, 0, None, False, '', None, decimal.Decimal('0'), 0.0))
dbf.delete(t[1])
t.close()
)PY";
  // The script prints nothing, and standard error is part of the result, so any text here is an
  // error message. Without the table the rest can't run.
  ASSERT_EQ(python(writer, native("C:\\data\\fromdbf.dbf")), "");
  Environment all = env;
  // With deleted rows hidden, skip would pass over the second record and its fields could not be
  // checked.
  all.deleted_hidden = false;
  Table t = Table::open(files(), "C:\\data\\fromdbf.dbf", OpenMode::shared, all);
  ASSERT_EQ(t.record_count(), 2u);
  t.go_top();
  // Character fields keep their padding: ten characters and five blanks fill C(15). The width
  // counts characters of the code page, not UTF-8 bytes.
  EXPECT_EQ(t.get("NAME").text(), "José Núñez     ");
  EXPECT_EQ(t.get("AMOUNT").number(), dec("1500.25"));
  EXPECT_EQ(t.get("QTY").integer(), -3);
  EXPECT_EQ(t.get("DAY").date(), (Date{2025, 7, 9}));
  EXPECT_TRUE(t.get("OK").logical());
  EXPECT_EQ(t.get("NOTES").text(), "memo de José " + std::string(200, 'y'));
  EXPECT_EQ(t.get("STAMP").datetime(), DateTime::from_parts(Date{2025, 7, 9}, 8, 1, 2));
  EXPECT_EQ(t.get("PRICE").number(), dec("12.3456"));
  EXPECT_EQ(t.get("RATIO").floating(), 0.75);
  EXPECT_FALSE(t.deleted());
  t.skip();
  EXPECT_TRUE(t.deleted());
  EXPECT_EQ(t.get("AMOUNT").number(), dec("-0.50"));
  // A missing date is still a date value, one that reports itself empty.
  EXPECT_TRUE(t.get("DAY").date().empty());
  EXPECT_EQ(t.get("NOTES").text(), "");
  EXPECT_TRUE(t.get("STAMP").datetime().empty());
}

}  // namespace
