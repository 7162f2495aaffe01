#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dates.h"
#include "platform/status.h"

namespace tabulon {

class ShortDateReader;

// The typed workbook that the spreadsheet viewers open instead of the text
// report: a spreadsheet left to read the text report guesses at every field
// (splits names at blanks and commas, turns "=2*3" into 6 and "00123" into
// 123, reads two-digit years in another century).

// What one field of a text report row becomes.
struct WorkbookCell {
  enum class Kind { kText, kNumber, kDate };
  Kind kind = Kind::kText;
  std::string text;   // kText: the field as well-formed UTF-8 (ValidUtf8)
  double number = 0;  // kNumber
  DateValue date;     // kDate
};

// The columns of a text report row, in its order.
enum WorkbookColumn : size_t {
  kColName,
  kColExt,
  kColSize,
  kColDate,
  kColTime,
  kColLongName,
  kColDirectory,
  kColIndex,
  kWorkbookColumns
};

// The cell for field `column` of a report row (not the header). The size
// is a number when it is plain digits that a spreadsheet holds exactly (at
// most 2^53), the date a date when `dates` reads it; every other field,
// and a size or date that is neither ("<DIR>" and its blanks), is text,
// never a formula, number, boolean or date. Text bytes that are not UTF-8
// become U+FFFD, one for each byte; a text longer than a cell holds (32,767
// characters) is cut there.
WorkbookCell CellForField(size_t column, std::string_view field, const ShortDateReader& dates);

// A cell's text as the runs it is written in. A reader of the workbook
// format takes "_x" followed by four hex digits and "_" ("_x0041_") as an
// escaped character, some readers always, some for a few characters, some
// never, so no run holds one: the text is cut right after the "_" of each
// (["a_", "x0041_b"]). A text without one is one run. Each run is
// non-empty, and together they are the text.
std::vector<std::string> XlsxTextRuns(const std::string& text);

struct WorkbookOptions {
  // Rows on one sheet, its header row included; past it the rows go on
  // further sheets, each with the header again. A sheet's limit by default.
  size_t rows_per_sheet = 1048576;
};

// Writes the workbook of the text report at `report_path` to
// `workbook_path`: the report's first line as a header row (bold, frozen,
// with a filter), then one row per report line in order, cells as
// CellForField makes them (sizes with thousands separators, dates as
// yyyy-mm-dd), columns as wide as their text up to a bound. Streams: memory
// does not grow with the report (temporary files go beside the workbook).
// The workbook is written to a new file and renamed into place, so a
// failure leaves an earlier workbook as it was, and a link in its place is
// replaced, never written through. A failure names the file and why.
Status MakeWorkbook(const std::string& report_path, const std::string& workbook_path,
                    const WorkbookOptions& options = {});

// The workbook that belongs to a text report: the report's path with
// ".txt" (any case) replaced by ".xlsx", or ".xlsx" added.
std::string WorkbookPathFor(const std::string& report_path);

// True when the workbook must be made anew: it is missing, not a regular
// file, or not newer than the report.
bool WorkbookIsStale(const std::string& report_path, const std::string& workbook_path);

}  // namespace tabulon
