// Field bytes at the edges of the word-at-a-time readers: numbers of every width and number of
// decimals, dates at the ends of the calendar, date-times at the ends of their range, texts
// with a converted byte at each end of a word. Each case is read alone (get) and as part of a
// whole row into values reused from the row before (get_all), which must agree.
#include <cstring>
#include <string>
#include <vector>

#include "host/files.h"
#include "table_fixture.h"
#include "xbase/record_view.h"

namespace {

using namespace xbase;
using xbase_test::column;

class StoredForms : public xbase_test::TableTest {
 protected:
  // A one-column table whose rows hold `stored` as the field's bytes, as another writer may
  // have left them.
  Table with_rows(const FieldSpec& spec, const std::vector<std::string>& stored) {
    const std::string path = "C:\\data\\forms" + std::to_string(++tables_) + ".dbf";
    {
      Table t = Table::create(files(), path, {spec}, env);
      for (std::size_t i = 0; i < stored.size(); ++i) t.append_blank();
    }
    std::string bytes = files().read_file(path);
    const std::size_t header = static_cast<unsigned char>(bytes[8]) |
                               static_cast<std::size_t>(static_cast<unsigned char>(bytes[9])) << 8;
    const std::size_t length = 1 + static_cast<std::size_t>(stored.empty() ? 0 : stored[0].size());
    for (std::size_t i = 0; i < stored.size(); ++i)
      bytes.replace(header + i * length + 1, stored[i].size(), stored[i]);
    files().write_file(path, bytes);
    return Table::open(files(), path, OpenMode::shared, env);
  }

  // What the field of each row reads as, through get() and through get_all() with values kept
  // from row to row; "damaged" for condition 2091.
  template <typename Show>
  std::vector<std::string> read_rows(Table& t, Show show) {
    std::vector<std::string> alone, whole;
    for (t.go_top(); !t.eof(); t.skip()) {
      try {
        alone.push_back(show(t.get(0)));
      } catch (const Error& e) {
        alone.push_back(e.condition() == condition::damaged ? "damaged" : e.what());
      }
    }
    std::vector<Value> kept;
    for (t.go_top(); !t.eof(); t.skip()) {
      try {
        t.view().get_all(kept);
        whole.push_back(show(kept[0]));
      } catch (const Error& e) {
        whole.push_back(e.condition() == condition::damaged ? "damaged" : e.what());
      }
    }
    EXPECT_EQ(alone, whole);
    return alone;
  }

 private:
  int tables_ = 0;
};

struct NumberCase {
  int width;
  int decimals;
  std::string stored;
  std::string shown;  // the value's text, or "damaged"
};

TEST_F(StoredForms, NumbersOfEveryWidthAndNumberOfDecimals) {
  const std::vector<NumberCase> cases = {
      // The usual layout with few and many blanks ahead, signs, and no blank at all.
      {14, 2, "       1234.56", "1234.56"},
      {14, 2, "          0.05", "0.05"},
      {14, 2, "         -0.05", "-0.05"},
      {14, 2, "      +1234.56", "1234.56"},
      {14, 2, "-1234567890.12", "-1234567890.12"},
      {14, 2, "   12345678.90", "12345678.90"},  // eight whole digits with more room ahead
      {14, 2, "  123456789.01", "123456789.01"},
      {14, 2, "12345678901.23", "12345678901.23"},
      // Not the usual layout: the general reader decides.
      {14, 2, "       1234.5 ", "1234.50"},
      {14, 2, "        1234.5", "1234.50"},
      {14, 2, "          .25 ", "0.25"},
      {14, 2, "              ", "0.00"},
      {14, 2, "       1234,56", "damaged"},
      {14, 2, "x      1234.56", "damaged"},
      {14, 2, "1      1234.56", "damaged"},
      {14, 2, "     - 1234.56", "damaged"},
      {14, 2, "      --234.56", "damaged"},
      {14, 2,
       "       12\xE9"
       "4.56",
       "damaged"},
      // Widths at a word's length and around it.
      {8, 0, "12345678", "12345678"},
      {8, 0, "-1234567", "-1234567"},
      {8, 0, "       7", "7"},
      {8, 0, "      - ", "damaged"},
      {9, 0, "123456789", "123456789"},
      {9, 0, " 12345678", "12345678"},
      {7, 0, "1234567", "1234567"},
      {5, 1, "  1.5", "1.5"},
      {5, 1, " -1.5", "-1.5"},
      // Decimals at a word's length and past it.
      {17, 8, "       1.12345678", "1.12345678"},
      {17, 8, "      -1.12345678", "-1.12345678"},
      {17, 8, "     -12.1234567 ", "-12.12345670"},
      {18, 9, "       1.123456789", "1.123456789"},
      {10, 8, "0.12345678", "0.12345678"},
      // Eighteen digits and more.
      {20, 2, "  123456789012345.67", "123456789012345.67"},
      {20, 2, "1234567890123456.78 ", "1234567890123456.78"},
      {20, 0, " 1234567890123456789", "1234567890123456789"},
      {20, 0, "  123456789012345678", "123456789012345678"},
  };
  for (const NumberCase& c : cases) {
    Table t = with_rows(column("N", FieldType::numeric, c.width, c.decimals),
                        {std::string(static_cast<std::size_t>(c.width), ' '), c.stored});
    const auto rows = read_rows(t, [](const Value& v) { return v.number().to_string(); });
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1], c.shown) << c.width << "," << c.decimals << " [" << c.stored << "]";
  }
}

TEST_F(StoredForms, DatesAtTheEndsOfTheCalendar) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"20240229", "20240229"}, {"20000229", "20000229"},
      {"20230229", "damaged"},  {"19000229", "damaged"},
      {"00010101", "00010101"}, {"99991231", "99991231"},
      {"00000101", "damaged"},  {"20260431", "damaged"},
      {"20261300", "damaged"},  {"20260100", "damaged"},
      {"2026123 ", "damaged"},  {"00000000", "        "},
      {"        ", "        "}, {std::string(8, '\0'), "        "},
  };
  std::vector<std::string> stored;
  for (const auto& c : cases) stored.push_back(c.first);
  Table t = with_rows(column("D", FieldType::date), stored);
  const auto rows = read_rows(t, [](const Value& v) { return v.date().dtos(); });
  ASSERT_EQ(rows.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(rows[i], cases[i].second) << "[" << cases[i].first << "]";
}

std::string eight_bytes(std::uint32_t day, std::uint32_t ms) {
  std::string s(8, '\0');
  for (int i = 0; i < 4; ++i) {
    s[static_cast<std::size_t>(i)] = static_cast<char>(day >> (8 * i) & 0xFF);
    s[static_cast<std::size_t>(i) + 4] = static_cast<char>(ms >> (8 * i) & 0xFF);
  }
  return s;
}

TEST_F(StoredForms, DateTimesAtTheEndsOfTheirRange) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {eight_bytes(1721426, 0), "00010101 0"},
      {eight_bytes(5373484, 86'399'999), "99991231 86399999"},
      {eight_bytes(2451545, 0), "20000101 0"},
      {eight_bytes(2460311, 45'296'789), "20240101 45296789"},
      {eight_bytes(1721425, 0), "damaged"},
      {eight_bytes(5373485, 0), "damaged"},
      {eight_bytes(2451545, 86'400'000), "damaged"},
      {eight_bytes(2451545, 0xFFFFFFFF), "damaged"},
      {eight_bytes(0, 12345), "         0"},  // day 0 is the empty date-time, whatever the time
      {std::string(8, ' '), "         0"},
      {"    " + eight_bytes(0, 0).substr(4), "damaged"},
  };
  std::vector<std::string> stored;
  for (const auto& c : cases) stored.push_back(c.first);
  Table t = with_rows(column("T", FieldType::datetime), stored);
  const auto rows = read_rows(t, [](const Value& v) {
    return v.datetime().date.dtos() + " " + std::to_string(v.datetime().millisecond);
  });
  ASSERT_EQ(rows.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(rows[i], cases[i].second) << i;
}

TEST_F(StoredForms, TextsWithAConvertedByteAtEachEndOfAWord) {
  for (const int width : {1, 7, 8, 9, 15, 16, 17, 40}) {
    const auto w = static_cast<std::size_t>(width);
    // Plain rows between rows with an accented letter at the first, middle and last byte, so
    // that each text is read into the buffer the row before left.
    std::vector<std::string> stored, shown;
    for (const std::size_t at : {std::size_t{0}, w / 2, w - 1}) {
      std::string plain(w, 'a');
      plain[w - 1] = 'z';
      stored.push_back(plain);
      shown.push_back(plain);
      std::string accented(w, 'b');
      accented[at] = '\xE9';
      stored.push_back(accented);
      shown.push_back(std::string(at, 'b') + "\xC3\xA9" + std::string(w - at - 1, 'b'));
    }
    Table t = with_rows(column("C", FieldType::character, width), stored);
    EXPECT_EQ(read_rows(t, [](const Value& v) { return v.text(); }), shown) << width;
  }
}

}  // namespace
