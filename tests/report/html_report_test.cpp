// The HTML report: which rows link and how, what the long name and directory
// columns show, and that no name from the file system adds markup.
#include "report/html_report.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/text_file.h"
#include "report/renderings.h"
#include "state/shared_state.h"
#include "support/core_fixture.h"

namespace tabulon {
namespace {

using testing::InventoryOutcome;
using testing::ReadFile;
using testing::ReadLines;
using testing::TempPrefix;
using InventoryRun = testing::CoreTest;

TEST(HtmlReport, LinkTestLooksAtTheExtensionColumnAsItStands) {
  TempPrefix p;
  struct Case {
    std::string ext;
    bool link;
  };
  for (const Case& c : {Case{"HTM", true}, Case{"htm", true}, Case{"Htm", false},
                        Case{"HTML", false}, Case{"   ", false}}) {
    Shared_State& st = SharedState();
    st.Reset();
    st.Row_Name = "PAGE";
    st.Row_Ext = c.ext;
    st.Row_Size = st.Row_Size_Text = "1";
    st.Row_Date = DateValue{1996, 11, 30};
    st.Row_Time = "10:30a";
    st.Row_Long_Name = "page.htm";
    st.Current_Dir = "C:\\DOCS";
    FileWriter out;
    std::string path = p.c("row.html");
    ASSERT_TRUE(out.Create(path).ok());
    HtmlReport report(p.drives());
    report.WriteHead(out, "c:\\docs\\", "c:\\docs\\", "c:\\docs\\\\");
    report.WriteRow(out, " 1");
    ASSERT_TRUE(out.Close().ok());
    std::string html = ReadFile(path);
    // The link is relative although Current_Dir reads C:\DOCS and the head was given c:\docs\.
    EXPECT_EQ(html.find("<a href=\"page.htm\">") != std::string::npos, c.link) << c.ext;
  }
}

// A row of the directory in the base address links by its bare name; a row further down carries
// its full file address. The base must end in a slash, or a browser would drop its last part
// before adding root.htm.
TEST_F(InventoryRun, DriveRootLinksRelativelyOnlyForItsOwnRows) {
  prefix.Dir("Tabulon App");
  prefix.File("root.htm");
  prefix.File("a/deep.htm");
  InventoryOutcome run = Inventory("c:\\");
  ASSERT_TRUE(run.status.ok()) << run.status.message();
  EXPECT_NE(run.html.find("<base href=\"file://" + prefix.c() + "/\">"), std::string::npos);
  EXPECT_NE(run.html.find("<TD><a href=\"root.htm\">root.htm</a></TD>"), std::string::npos);
  EXPECT_NE(
      run.html.find("<TD><a href=\"file://" + prefix.c("a/deep.htm") + "\">deep.htm</a></TD>"),
      std::string::npos);
}

// Long names show whole up to 26 characters; longer ones show as three dots and their last 24. So
// the 27 characters of n27 lose their first three, while the link still names the whole file.
TEST_F(InventoryRun, LinksOnlyForHtmOrHTMAndShorteningBounds) {
  prefix.Dir("Tabulon App");
  const std::string n26 = std::string(22, 'a') + ".htm";      // 26 characters
  const std::string n27 = std::string(23, 'b') + ".htm";      // 27
  const std::string dir30 = std::string(27, 'd');             // C:\ + 27 = 30
  const std::string dir31 = std::string(28, 'e');             // 31
  prefix.File("links/" + n26);
  prefix.File("links/" + n27);
  prefix.File("links/mixed.Htm");
  prefix.File("links/noext");
  prefix.File(dir30 + "/f.txt");
  prefix.File(dir31 + "/g.txt");
  InventoryOutcome run = Inventory("c:\\links\\");
  ASSERT_TRUE(run.status.ok());
  EXPECT_NE(run.html.find("<a href=\"" + n26 + "\">" + n26 + "</a>"), std::string::npos);
  EXPECT_NE(run.html.find("<a href=\"" + n27 + "\">..." + n27.substr(3) + "</a>"),
            std::string::npos);
  // Short names are capitals, so the extension column of mixed.Htm reads HTM.
  EXPECT_NE(run.html.find("<a href=\"mixed.Htm\">mixed.Htm</a>"), std::string::npos);
  EXPECT_NE(run.html.find("<TD>noext</TD>"), std::string::npos);
  EXPECT_NE(run.text.find("\t   \t0\t"), std::string::npos);  // no extension: three blanks

  InventoryOutcome root = Inventory("c:\\");
  ASSERT_TRUE(root.status.ok());
  // The directory column holds short names: the 27 letters come out as DDDDDD~1 and the whole
  // column as 11 characters. That is far below the limit of 30, so Directory_Text is called
  // directly for the bounds.
  const std::string shown30 = "C:\\" + std::string(6, 'D') + "~1";
  EXPECT_NE(root.html.find("<TD>" + shown30 + "</TD>"), std::string::npos);
  EXPECT_EQ(Directory_Text(std::string(30, 'x')), std::string(30, 'x'));
  // 31 characters are one too many: the dots and the last 26 remain, so the y and four of the x
  // go.
  EXPECT_EQ(Directory_Text("y" + std::string(30, 'x')), "..." + std::string(26, 'x'));
}

TEST(HtmlReport, EscapingReplacesEveryMarkupCharacterWhereverItStands) {
  // Texts are looked at eight bytes at a time: each character to replace is
  // put at every place of texts of every length up to three words, alone,
  // beside another and beside bytes that differ from it by one bit.
  const auto one_by_one = [](std::string_view text) {
    std::string out;
    for (char c : text) {
      if (c == '&')
        out += "&amp;";
      else if (c == '<')
        out += "&lt;";
      else if (c == '>')
        out += "&gt;";
      else if (c == '"')
        out += "&quot;";
      else
        out += c;
    }
    return out;
  };
  for (char special : {'&', '<', '>', '"'}) {
    for (size_t length = 0; length <= 24; ++length) {
      for (size_t at = 0; at < length; ++at) {
        std::string text(length, static_cast<char>(special ^ 1));
        for (size_t i = 0; i < length; i += 3) text[i] = static_cast<char>(0x80 | (i & 0x7f));
        text[at] = special;
        if (at + 2 < length) text[at + 2] = '<';
        std::string out = "kept:";
        AppendHtmlEscaped(text, &out);
        EXPECT_EQ(out, "kept:" + one_by_one(text)) << special << " at " << at << " of " << length;
      }
    }
  }
}

TEST(HtmlReport, IndexTextCountedOnIsTheNextRowsIndexText) {
  // Every carry up to six digits, where a digit more is needed and where
  // it is not, and around the largest numbers.
  std::vector<long> from = {1, 8, 9, 10, 19, 99, 100, 109, 199, 999, 1000, 9998, 9999, 99999,
                            100009, 909999, 999999, 1234567899, 9223372036854775806};
  for (long n = 1; n <= 20000; n += 7) from.push_back(n);
  for (const long n : from) {
    std::string text = Index_Text(n);
    NextIndexText(&text);
    EXPECT_EQ(text, Index_Text(n + 1)) << n;
  }
}

TEST(HtmlReport, ShortenedTextIsCutBetweenCharacters) {
  const std::string jp = "\xE6\x97\xA5";  // one character, three bytes
  const std::string e = "\xC3\xA9";       // one character, two bytes
  auto times = [](const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  };
  struct Case {
    std::string name, shown;
  };
  // The limits count characters, not bytes. For instance x, 25 two-byte characters and .t make 28
  // characters; the last 24 are 22 of the two-byte ones and .t. In the last case the cut sequence
  // \xE6\x97 counts as two, so 20 + 2 + 5 is 27 and the first three go.
  const Case cases[] = {
      {times(jp, 26), times(jp, 26)},  // 78 bytes, 26 characters: whole
      {times(jp, 27), "..." + times(jp, 24)},
      {"x" + times(e, 25) + ".t", "..." + times(e, 22) + ".t"},
      // A byte that is not UTF-8 is one character, kept as it is.
      {"\xE9" + times(jp, 25), times("\xE9", 1) + times(jp, 25)},
      {"\xE9\xE9" + times(jp, 25), "..." + times(jp, 24)},
      {times(jp, 20) + "\xE6\x97" + times("a", 5), "..." + times(jp, 17) + "\xE6\x97" + "aaaaa"},
  };
  for (const Case& c : cases) EXPECT_EQ(Display_Name(c.name), c.shown) << c.name;
  EXPECT_EQ(Directory_Text("C:\\" + times(jp, 27)), "C:\\" + times(jp, 27));  // 30 characters
  EXPECT_EQ(Directory_Text("C:\\" + times(jp, 28)), "..." + times(jp, 26));
}

TEST_F(InventoryRun, HostileNamesGiveWellFormedReportsWithEveryRow) {
  prefix.Dir("Tabulon App");
  const std::vector<std::string> names = {"<script>alert(1)<", "a&b.htm", "q\"uote.htm",
                                          "#frag?.htm", "tab\there.htm", "new\nline.htm",
                                          "100%.htm", "javascript:alert(1).htm",
                                          "back\\slash.htm", "\xc3\xa9t\xc3\xa9.htm"};
  for (const std::string& n : names) prefix.File("bad/" + n);
  InventoryOutcome run = Inventory("c:\\bad\\");
  ASSERT_TRUE(run.status.ok());
  // One line of heads and one for each name: the line feed inside one of the names must not start
  // a line of its own.
  EXPECT_EQ(ReadLines(prefix.c("Tabulon App/FILE_DAT.txt")).size(), names.size() + 1);
  // 20 lines of head, 10 for each row with its opening and closing tags, and 3 of footer: 123 for
  // the ten names.
  EXPECT_EQ(ReadLines(prefix.c("Tabulon App/FILE_DAT.html")).size(), 20 + 10 * names.size() + 3);
  EXPECT_EQ(run.html.find("<script>"), std::string::npos);
  EXPECT_NE(run.html.find("&lt;script&gt;alert(1)&lt;"), std::string::npos);
  // A name is escaped in two ways: with percent codes in the address and with HTML entities in the
  // text shown.
  EXPECT_NE(run.html.find("<a href=\"a%26b.htm\">a&amp;b.htm</a>"), std::string::npos);
  EXPECT_NE(run.html.find("<a href=\"q%22uote.htm\">q&quot;uote.htm</a>"), std::string::npos);
  EXPECT_NE(run.html.find("<a href=\"%23frag%3F.htm\">#frag?.htm</a>"), std::string::npos);
  // The listing shows the tab as "?"; the link names the real file.
  EXPECT_NE(run.html.find("<a href=\"tab%09here.htm\">tab?here.htm</a>"), std::string::npos);
  EXPECT_NE(run.html.find("<a href=\"new%0Aline.htm\">new?line.htm</a>"), std::string::npos);
  EXPECT_NE(run.html.find("<a href=\"100%25.htm\">100%.htm</a>"), std::string::npos);
  // Link targets are always paths: no scheme, no backslash, no raw byte over 127.
  EXPECT_EQ(run.html.find("href=\"javascript:"), std::string::npos);
  // With a bare colon a browser would take javascript for the scheme and run the rest; as %3A it
  // is part of a file name.
  EXPECT_NE(run.html.find("<a href=\"javascript%3Aalert%281%29.htm\">"), std::string::npos);
  // Browsers read a backslash in a file address as a slash, which would lead into a folder named
  // back.
  EXPECT_NE(run.html.find("<a href=\"back%5Cslash.htm\">"), std::string::npos);
  EXPECT_NE(run.html.find("<a href=\"%C3%A9t%C3%A9.htm\">"), std::string::npos);
}

}  // namespace
}  // namespace tabulon
