#include "listing/parser.h"

#include <gtest/gtest.h>

#include "state/shared_state.h"

namespace tabulon {
namespace {

// Builds a row by the listing columns.
std::string Row(const std::string& name8, const std::string& ext3, const std::string& size14,
                const std::string& date, const std::string& time6, const std::string& long_name) {
  return name8 + " " + ext3 + size14 + "  " + date + " " + time6 + " " + long_name;
}

struct Expect {
  std::string line;
  std::string name;       // Row_Name afterwards (the sentinel when no file row)
  std::string ext;        // the other row fields ("-" for not written)
  std::string size;
  std::string size_text;
  std::string time;
  std::string long_name;
  std::string current_dir;
};

TEST(Parser, LineTable) {
  const std::string S = No_Row_Sentinel;
  const std::string untouched = "-";
  const std::string row = Row("REPORT  ", "TXT", "     1,234,567", "11-30-96", "10:30a",
                              "Annual Report.txt");
  const std::string dir = Row("ARCHIV~1", "   ", "   <DIR>      ", "11-30-96", " 9:05p",
                              "Archive 1996");
  const std::string blank_name = Row("        ", "TXT", "            12", "01-02-03", " 1:00a", "x");
  const std::string long_name = Row("ABCDEFGHI", "TX", "            12", "01-02-03", " 1:00a", "x");
  const std::string huge = Row("BIG     ", "DAT", "99,999,999,999", "12-31-79", "11:59p", "big.dat");
  const std::string plain = Row("BIG     ", "DAT", "   99999999999", "12-31-79", "11:59p", "big.dat");
  const Expect cases[] = {
      {" Directory of C:\\DOCS\\LETTERS", S, "-", "-", "-", "-", "-", "C:\\DOCS\\LETTERS"},
      {"Directory of C:\\DOCS", S, "-", "-", "-", "-", "-", "C:\\DOCS"},
      {"Directory of ", S, "-", "-", "-", "-", "-", ""},
      {" directory of C:\\X", S, "-", "-", "-", "-", "-", "-"},
      {row, "REPORT", "TXT", "1234567", "1,234,567", "10:30a", "Annual Report.txt", "-"},
      {dir, "ARCHIV~1", "   ", "<DIR>      ", "<DIR>      ", " 9:05p", "Archive 1996", "-"},
      {".              <DIR>        11-30-96 10:30a .", S, "-", "-", "-", "-", "-", "-"},
      {std::string(44, 'x'), S, "-", "-", "-", "-", "-", "-"},
      {blank_name, S, "TXT", "12", "12", " 1:00a", "x", "-"},
      {long_name, S, " TX", "12", "12", " 1:00a", "x", "-"},
      {huge, "BIG", "DAT", "99999999999", "99,999,999,999", "11:59p", "big.dat", "-"},
      {plain, "BIG", "DAT", "99999999999", "99999999999", "11:59p", "big.dat", "-"},
      // No date, or a blank size: no file row, and nothing written.
      {Row("NODATE  ", "TXT", "            12", "xx-yy-zz", "10:30a", "n"), S, "-", "-", "-", "-", "-", "-"},
      {Row("NOSIZE  ", "TXT", "              ", "11-30-96", "10:30a", "n"), S, "-", "-", "-", "-", "-", "-"},
      {"         1 file(s)      1,234,570 bytes", S, "-", "-", "-", "-", "-", "-"},
  };
  for (const Expect& e : cases) {
    Shared_State& st = SharedState();
    st.Reset();
    st.Row_Ext = st.Row_Size = st.Row_Size_Text = st.Row_Time = st.Row_Long_Name = "-";
    st.Current_Dir = "-";
    st.Listing_Line = e.line;
    st.Row_Name = No_Row_Sentinel;
    Parser();
    EXPECT_EQ(st.Row_Name, e.name) << e.line;
    EXPECT_EQ(st.Row_Ext, e.ext) << e.line;
    EXPECT_EQ(st.Row_Size, e.size) << e.line;
    EXPECT_EQ(st.Row_Size_Text, e.size_text) << e.line;
    EXPECT_EQ(st.Row_Time, e.time) << e.line;
    EXPECT_EQ(st.Row_Long_Name, e.long_name) << e.line;
    EXPECT_EQ(st.Current_Dir, e.current_dir) << e.line;
  }
}

TEST(Parser, DatesAndTheFortyFiveCharacterRow) {
  Shared_State& st = SharedState();
  st.Reset();
  st.Listing_Line = Row("REPORT  ", "TXT", "     1,234,567", "11-30-96", "10:30a", "Annual Report.txt");
  ASSERT_EQ(st.Listing_Line.size(), 61u);
  Parser();
  EXPECT_EQ(st.Row_Date, (DateValue{1996, 11, 30}));
  st.Listing_Line = Row("A       ", "   ", "             1", "02-29-00", "12:00a", "z");
  ASSERT_EQ(st.Listing_Line.size(), 45u);
  Parser();
  EXPECT_EQ(st.Row_Date, (DateValue{2000, 2, 29}));
  EXPECT_EQ(st.Row_Long_Name, "z");
  EXPECT_EQ(st.Row_Name, "A");
}

}  // namespace
}  // namespace tabulon
