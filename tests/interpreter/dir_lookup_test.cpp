// Lookups in crowded directories: the interpreter works out short names
// only for the entries that need one, and must list exactly what the short
// names of the whole directory say.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "interpreter/dir_command.h"
#include "platform/wildcard.h"
#include "interpreter/interpreter.h"
#include "interpreter/listing_format.h"
#include "platform/dates.h"
#include "platform/short_names.h"
#include "support/temp_prefix.h"

namespace tabulon {
namespace {

using testing::ReadLines;
using testing::TempPrefix;

// Names that crowd a few stems: numbers past ~9 and ~99, case twins, plain
// names holding "~", names whose short name alone matches a lookup.
std::vector<std::string> CrowdedNames() {
  std::vector<std::string> names;
  for (int i = 0; i < 120; ++i) names.push_back("Longname number " + std::to_string(i) + ".txt");
  for (int i = 0; i < 15; ++i) names.push_back("Small folder " + std::to_string(i));
  for (const char* n : {"readme.txt", "README.TXT", "Readme.txt", "LONGNA~1.TXT", "longn~12.txt",
                        "SMALLF~3", "smallf", "Program Files", "PROGRA~1", ".bashrc", "x.y.z",
                        "s\xc3\xa9lection.doc", "abc", "ABC", "aBc~1"})
    names.push_back(n);
  return names;
}

// The rows of c:\out.dir as "SHORT NAME|long name", and its headers.
void Rows(const TempPrefix& p, std::vector<std::string>* rows,
          std::vector<std::string>* headers = nullptr) {
  for (const std::string& line : ReadLines(p.c("out.dir"))) {
    if (line.rfind(" Directory of ", 0) == 0 && headers) headers->push_back(line.substr(14));
    if (line.size() > 44 && line[0] != '.') {
      std::string base = line.substr(0, 8), ext = line.substr(9, 3);
      base.erase(base.find_last_not_of(' ') + 1);
      ext.erase(ext.find_last_not_of(' ') + 1);
      rows->push_back(base + (ext.empty() ? "" : "." + ext) + "|" + line.substr(44));
    }
  }
}

int RunDirCommand(const TempPrefix& p, const std::string& command) {
  std::ostringstream err;
  Interpreter interpreter(p.drives(), err);
  return interpreter.RunCommand(command + " > c:\\out.dir");
}

TEST(DirLookup, ListsExactlyTheEntriesWhoseLongOrShortNameMatches) {
  TempPrefix p;
  std::vector<std::string> names = CrowdedNames();
  // Names whose short names start with "_": a character short names replace,
  // and bytes past ASCII.
  for (const char* n : {"+plus one.txt", "+plus two.txt", "_under score.txt",
                        "\xc3\xa9t\xc3\xa9 2024.txt"})
    names.push_back(n);
  for (const std::string& name : names) p.File("d/" + name);
  const std::vector<std::string> shorts = ShortNames(names);
  const char* const patterns[] = {"*.*",     "small?f*", "smallf*", "longna*", "LONGN~1?.*",
                                  "LONG~1??.TXT", "read*", "README~?.*", "progra*", "*~1",
                                  "?a*",     "_*",       "bash*",   "s_lect*", "abc*",
                                  "ABC~?",   "*.tx?",    "x*",      "nothing*", "+*",
                                  "_plus*",  "_PLUSO~1.TXT", "\xc3\xa9*", "__T__2~1.*", "_u*"};
  for (const char* pattern : patterns) {
    std::vector<size_t> order;
    for (size_t i = 0; i < names.size(); ++i)
      if (WildcardMatch(pattern, names[i]) || WildcardMatch(pattern, shorts[i])) order.push_back(i);
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return LessNoCase(names[a], names[b]); });
    std::vector<std::string> expected;
    for (size_t i : order) expected.push_back(shorts[i] + "|" + ShowControlCharacters(names[i]));
    EXPECT_EQ(RunDirCommand(p, std::string("dir c:\\d\\") + pattern), 0) << pattern;
    std::vector<std::string> rows;
    Rows(p, &rows);
    EXPECT_EQ(rows, expected) << pattern;
  }
}

TEST(DirLookup, HeadersNameEachFolderByItsShortNameInACrowdedParent) {
  TempPrefix p;
  std::vector<std::string> names = CrowdedNames();
  for (const std::string& name : names) p.File("big/" + name);
  std::vector<std::string> folders;
  for (int i = 1; i <= 14; ++i) folders.push_back("FolderNumber" + std::to_string(i));
  folders.push_back("foldernumber1");  // a case twin of the first
  for (const std::string& folder : folders) {
    p.File("big/" + folder + "/inside.txt");
    names.push_back(folder);
  }
  const std::vector<std::string> shorts = ShortNames(names);
  auto short_of = [&](const std::string& name) {
    return shorts[std::find(names.begin(), names.end(), name) - names.begin()];
  };
  // A search below the crowded folder names each folder by its short name.
  ASSERT_EQ(RunDirCommand(p, "dir c:\\big\\inside.txt /s"), 0);
  std::vector<std::string> rows, headers;
  Rows(p, &rows, &headers);
  std::vector<std::string> sorted = folders;
  std::sort(sorted.begin(), sorted.end(), LessNoCase);
  std::vector<std::string> expected;
  for (const std::string& folder : sorted) expected.push_back("C:\\BIG\\" + short_of(folder));
  EXPECT_EQ(headers, expected);

  // A start named by its long name, in other capitals, or by its short name
  // has the same header.
  const std::pair<std::string, std::string> starts[] = {
      {"FolderNumber12", "FolderNumber12"},
      {"FOLDERNUMBER13", "FolderNumber13"},
      {short_of("FolderNumber11"), "FolderNumber11"},
      {short_of("foldernumber1"), "foldernumber1"},
      {"foldernumber1", "foldernumber1"},  // the exact name before its twin
  };
  for (const auto& [given, real] : starts) {
    ASSERT_EQ(RunDirCommand(p, "dir c:\\big\\" + given + "\\*.*"), 0) << given;
    headers.clear();
    rows.clear();
    Rows(p, &rows, &headers);
    EXPECT_EQ(headers, std::vector<std::string>{"C:\\BIG\\" + short_of(real)}) << given;
    EXPECT_EQ(rows, std::vector<std::string>{"INSIDE.TXT|inside.txt"}) << given;
  }
}

TEST(DirLookup, RowTimesAgreeWithTheDateConversionInEveryZone) {
  const char* const zones[] = {"UTC", "America/New_York", "Asia/Kathmandu", "Australia/Lord_Howe",
                               "Europe/Amsterdam"};
  const char* old_tz = getenv("TZ");
  const std::string saved = old_tz ? old_tz : "";
  RowFormatter formatter;
  for (const char* zone : zones) {
    setenv("TZ", zone, 1);
    tzset();
    RowFormatter fresh;
    // Seconds around DST changes, minute edges, the ends of the DOS range,
    // and times before 1970.
    std::vector<time_t> times;
    for (time_t base : {time_t{1711846800}, time_t{1730595600}, time_t{315532800},
                        time_t{3471292800}, time_t{-86400}, time_t{849349800}})
      for (time_t d = -7300; d <= 7300; d += 59) times.push_back(base + d);
    for (time_t t : times) {
      ListedEntry e;
      e.short_name = "A.TXT";
      e.long_name = "a.txt";
      e.mtime = t;
      std::string row, fresh_row;
      formatter.Append(e, &row);
      fresh.Append(e, &fresh_row);
      std::string date, time;
      ListingDateTime(t, &date, &time);
      ASSERT_EQ(row.substr(28, 15), date + " " + time) << zone << " " << t;
      ASSERT_EQ(row, fresh_row);
    }
  }
  if (old_tz) setenv("TZ", saved.c_str(), 1); else unsetenv("TZ");
  tzset();
}

}  // namespace
}  // namespace tabulon
