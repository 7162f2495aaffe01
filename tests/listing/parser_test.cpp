/*
 * Feeds single lines of a directory listing to Parser, which takes its input from Listing_Line in
 * the shared state and leaves its results there too. A heading line sets Current_Dir, a file row
 * sets the Row_ fields, and other lines write nothing. Since the state outlives each call, the
 * table test puts markers into the fields before parsing, which tells "written as empty" from "not
 * written".
 */
#include "listing/parser.h"

#include <gtest/gtest.h>

#include "state/shared_state.h"

namespace tabulon {
namespace {

// Builds a row by the listing columns.
std::string Row(const std::string& name8, const std::string& ext3, const std::string& size14,
                const std::string& date, const std::string& time6, const std::string& long_name) {
  // Counted from 0, the name is at 0-7, the extension at 9-11, the size at 12-25, the date at
  // 28-35, the time at 37-42 and the long name from 44 on. Nothing is padded or cut here, so
  // callers must pass each part at its full width.
  return name8 + " " + ext3 + size14 + "  " + date + " " + time6 + " " + long_name;
}

// A line and what Parser leaves in the row fields and Current_Dir. The test
// writes "-" into all of them (and the sentinel into Row_Name) before each
// parse, so a field left out here means "not written".
struct Expect {
  std::string line;
  std::string name = No_Row_Sentinel;  // Row_Name afterwards
  std::string ext = "-";
  std::string size = "-";
  std::string size_text = "-";
  std::string time = "-";
  std::string long_name = "-";
  std::string current_dir = "-";
};

TEST(Parser, LineTable) {
  const std::string row = Row("REPORT  ", "TXT", "     1,234,567", "11-30-96", "10:30a",
                              "Annual Report.txt");
  const std::string dir = Row("ARCHIV~1", "   ", "   <DIR>      ", "11-30-96", " 9:05p",
                              "Archive 1996");
  const std::string blank_name = Row("        ", "TXT", "            12", "01-02-03", " 1:00a", "x");
  // The ninth letter takes the place of the blank after the name, and the two-letter extension
  // makes up for it: 9 + 1 + 2 is still 12, so the size and all later columns stay in place.
  const std::string nine_letters =
      Row("ABCDEFGHI", "TX", "            12", "01-02-03", " 1:00a", "x");
  // With its commas this size fills all 14 columns, and the number is too large for 32 bits.
  const std::string huge = Row("BIG     ", "DAT", "99,999,999,999", "12-31-79", "11:59p", "big.dat");
  const std::string plain = Row("BIG     ", "DAT", "   99999999999", "12-31-79", "11:59p", "big.dat");
  // Row_Size loses the commas that Row_Size_Text keeps. Both lose leading blanks but not trailing
  // ones, as "<DIR>      " shows, and a blank extension stays three blanks. A blank name or one of
  // nine letters leaves Row_Name at the sentinel although the other fields are written. The "."
  // entry has its columns in the right places and is still skipped, and 44 characters are one too
  // few for a row.
  const Expect cases[] = {
      {.line = " Directory of C:\\DOCS\\LETTERS", .current_dir = "C:\\DOCS\\LETTERS"},
      {.line = "Directory of C:\\DOCS", .current_dir = "C:\\DOCS"},
      {.line = "Directory of ", .current_dir = ""},
      {.line = " directory of C:\\X"},
      {.line = row, .name = "REPORT", .ext = "TXT", .size = "1234567", .size_text = "1,234,567",
       .time = "10:30a", .long_name = "Annual Report.txt"},
      {.line = dir, .name = "ARCHIV~1", .ext = "   ", .size = "<DIR>      ",
       .size_text = "<DIR>      ", .time = " 9:05p", .long_name = "Archive 1996"},
      {.line = ".              <DIR>        11-30-96 10:30a ."},
      {.line = std::string(44, 'x')},
      {.line = blank_name, .ext = "TXT", .size = "12", .size_text = "12", .time = " 1:00a",
       .long_name = "x"},
      {.line = nine_letters, .ext = " TX", .size = "12", .size_text = "12", .time = " 1:00a",
       .long_name = "x"},
      {.line = huge, .name = "BIG", .ext = "DAT", .size = "99999999999",
       .size_text = "99,999,999,999", .time = "11:59p", .long_name = "big.dat"},
      {.line = plain, .name = "BIG", .ext = "DAT", .size = "99999999999",
       .size_text = "99999999999", .time = "11:59p", .long_name = "big.dat"},
      // No date, or a blank size: no file row, and nothing written.
      {.line = Row("NODATE  ", "TXT", "            12", "xx-yy-zz", "10:30a", "n")},
      {.line = Row("NOSIZE  ", "TXT", "              ", "11-30-96", "10:30a", "n")},
      {.line = "         1 file(s)      1,234,570 bytes"},
  };
  for (const Expect& e : cases) {
    Shared_State& st = SharedState();
    // Reset comes before the markers, so that the markers are what Parser finds.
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
  // The columns before the long name take 44 characters and "Annual Report.txt" adds 17.
  ASSERT_EQ(st.Listing_Line.size(), 61u);
  Parser();
  EXPECT_EQ(st.Row_Date, (DateValue{1996, 11, 30}));
  st.Listing_Line = Row("A       ", "   ", "             1", "02-29-00", "12:00a", "z");
  // 44 characters and a long name of one letter: the shortest row that is still read.
  ASSERT_EQ(st.Listing_Line.size(), 45u);
  Parser();
  // The two-digit year 00 means 2000, while 96 above means 1996. February 29 exists in 2000, so
  // the date is a real one.
  EXPECT_EQ(st.Row_Date, (DateValue{2000, 2, 29}));
  EXPECT_EQ(st.Row_Long_Name, "z");
  EXPECT_EQ(st.Row_Name, "A");
}

}  // namespace
}  // namespace tabulon
