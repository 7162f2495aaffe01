/*
 * Turns a tab-separated text report into an xlsx workbook with typed cells. MakeWorkbook reads the
 * report line by line, splits each line at its tabs, has CellForField choose a type for each field
 * and hands the row to WorkbookWriter, which starts a further sheet when one is full. The writer
 * needs Header before Row, and Finish before the workbook is closed. Output goes to a temporary
 * file that takes the final name only after reading and writing have both succeeded.
 */
#include "viewers/workbook.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>

#include "platform/text.h"
#include "platform/text_file.h"
#include "platform/utf8.h"
#include "viewers/short_date.h"

namespace tabulon {
namespace {

// The most a cell holds, in UTF-16 units (a character past U+FFFF takes two).
constexpr size_t kCellLimit = 32767;
// The largest whole number a spreadsheet's number holds exactly.
constexpr uint64_t kExactLimit = uint64_t{1} << 53;
// Column widths, in characters of the workbook's default font: as wide as
// the widest text, the title with room for its filter button, with a fifth
// more and two to spare for a wider font in its place, up to a bound that
// leaves room on the screen for the other columns.
constexpr size_t kWidestColumn = 45;
constexpr size_t kFilterButton = 3;
// 10 characters give a width of 14; 36 would give 45.2 and is held to 45.
double ColumnWidth(size_t characters) {
  return std::min(static_cast<double>(characters) * 1.2 + 2, static_cast<double>(kWidestColumn));
}

// The cut falls before the character that would pass the limit, so a character of two units is
// never halved: after 32,766 single units, a four-byte character would make 32,768 and is dropped
// with what follows.
std::string CutToCell(std::string text) {
  size_t units = 0;
  for (size_t pos = 0; pos < text.size();) {
    const size_t n = Utf8SequenceAt(text, pos);  // text is valid UTF-8 here
    units += n == 4 ? 2 : 1;
    if (units > kCellLimit) {
      text.resize(pos);
      break;
    }
    pos += n ? n : 1;
  }
  return text;
}

std::optional<double> PlainNumber(std::string_view field) {
  // 2^53 has 16 digits, so a longer field is refused outright, and 16 digits cannot overflow the
  // 64-bit sum.
  if (field.empty() || field.size() > 16) return std::nullopt;
  uint64_t value = 0;
  for (char c : field) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  if (value > kExactLimit) return std::nullopt;
  return static_cast<double>(value);
}

// The width a cell's value takes on screen, in characters.
size_t ShownWidth(const WorkbookCell& cell) {
  switch (cell.kind) {
    case WorkbookCell::Kind::kNumber: {
      const size_t digits = std::to_string(static_cast<uint64_t>(cell.number)).size();
      // Adds the thousands separators: 1234567 has 7 digits and 2 commas, so it takes 9
      // characters.
      return digits + (digits - 1) / 3;
    }
    case WorkbookCell::Kind::kDate:
      return 10;
    case WorkbookCell::Kind::kText:
      break;
  }
  return Utf8Characters(cell.text);
}

std::string XlsxMessage(const std::string& path, lxw_error error) {
  return path + ": " + lxw_strerror(error);
}

// Writes rows into a workbook, sheet after sheet.
class WorkbookWriter {
 public:
  // A limit below 2 is raised to 2, the header and one data row. The formats made here belong to
  // the workbook, which frees them when it is closed.
  WorkbookWriter(lxw_workbook* book, const WorkbookOptions& options)
      : book_(book), rows_per_sheet_(std::max<size_t>(options.rows_per_sheet, 2)) {
    bold_ = workbook_add_format(book);
    format_set_bold(bold_);
    size_ = workbook_add_format(book);
    format_set_num_format(size_, "#,##0");
    date_ = workbook_add_format(book);
    format_set_num_format(date_, "yyyy-mm-dd");
  }

  lxw_error Header(const std::vector<std::string>& titles) {
    // The titles are kept as cells because NewSheet writes them again at the top of each further
    // sheet.
    header_.clear();
    for (const std::string& t : titles) {
      WorkbookCell cell;
      cell.text = CutToCell(ValidUtf8(t));
      header_.push_back(std::move(cell));
    }
    return NewSheet();
  }

  lxw_error Row(const std::vector<WorkbookCell>& cells) {
    // row_ counts the header too: with a limit of 3, the third data row opens a new sheet. Finish
    // has to come first, since NewSheet replaces sheet_ and clears the widths that the full sheet
    // still needs.
    if (row_ >= rows_per_sheet_) {
      Finish();
      if (lxw_error e = NewSheet()) return e;
    }
    return WriteRow(cells, false);
  }

  // Gives the last sheet its widths and filter.
  void Finish() {
    // Null once a sheet has been finished, or when adding one failed, so calling this again does
    // nothing.
    if (!sheet_) return;
    // The filter spans at least the report's own columns, even when the rows held fewer fields.
    const size_t columns = std::max<size_t>(widths_.size(), kWorkbookColumns);
    for (size_t c = 0; c < widths_.size(); ++c)
      worksheet_set_column(sheet_, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                           ColumnWidth(widths_[c]), nullptr);
    worksheet_freeze_panes(sheet_, 1, 0);
    worksheet_autofilter(sheet_, 0, 0, static_cast<lxw_row_t>(row_ - 1),
                         static_cast<lxw_col_t>(std::min<size_t>(columns, LXW_COL_MAX) - 1));
    sheet_ = nullptr;
  }

 private:
  lxw_error NewSheet() {
    ++sheets_;
    const std::string name =
        sheets_ == 1 ? "FILE_DAT" : "FILE_DAT (" + std::to_string(sheets_) + ")";
    sheet_ = workbook_add_worksheet(book_, name.c_str());
    if (!sheet_) return LXW_ERROR_MEMORY_MALLOC_FAILED;
    row_ = 0;
    widths_.clear();
    return WriteRow(header_, true);
  }

  // An empty text is no cell at all; a text that holds an escape is written
  // in runs that do not (XlsxTextRuns).
  lxw_error WriteText(lxw_row_t row, lxw_col_t col, const std::string& text, lxw_format* format) {
    if (text.empty()) return LXW_NO_ERROR;
    std::vector<std::string> runs = XlsxTextRuns(text);
    // The library's rich string call refuses fewer than two fragments, so a single run is written
    // as a plain string.
    if (runs.size() == 1) return worksheet_write_string(sheet_, row, col, text.c_str(), format);
    // Sized up front so that the addresses taken below stay valid. The tuples point into the
    // strings of runs, which must therefore live until the write is done.
    std::vector<lxw_rich_string_tuple> tuples(runs.size());
    std::vector<lxw_rich_string_tuple*> pointers;
    for (size_t i = 0; i < runs.size(); ++i) {
      tuples[i] = {format, runs[i].data()};
      pointers.push_back(&tuples[i]);
    }
    // The library finds the end of the list by this null pointer.
    pointers.push_back(nullptr);
    return worksheet_write_rich_string(sheet_, row, col, pointers.data(), nullptr);
  }

  // Stops at the first cell that fails and returns its error without advancing row_. Fields beyond
  // the library's column limit are dropped.
  lxw_error WriteRow(const std::vector<WorkbookCell>& cells, bool header) {
    const lxw_row_t row = static_cast<lxw_row_t>(row_);
    const size_t count = std::min<size_t>(cells.size(), LXW_COL_MAX);
    // A row with more fields than the header adds columns to the widths.
    if (widths_.size() < count) widths_.resize(count, 0);
    for (size_t c = 0; c < count; ++c) {
      const WorkbookCell& cell = cells[c];
      const lxw_col_t col = static_cast<lxw_col_t>(c);
      lxw_error e = LXW_NO_ERROR;
      switch (cell.kind) {
        case WorkbookCell::Kind::kText:
          e = WriteText(row, col, cell.text, header ? bold_ : nullptr);
          break;
        case WorkbookCell::Kind::kNumber:
          e = worksheet_write_number(sheet_, row, col, cell.number, size_);
          break;
        case WorkbookCell::Kind::kDate: {
          lxw_datetime when = {cell.date.year, cell.date.month, cell.date.day, 0, 0, 0};
          e = worksheet_write_datetime(sheet_, row, col, &when, date_);
          break;
        }
      }
      if (e) return e;
      size_t width = ShownWidth(cell);
      if (header) width += kFilterButton;
      widths_[c] = std::max(widths_[c], width);
    }
    ++row_;
    return LXW_NO_ERROR;
  }

  lxw_workbook* book_;
  const size_t rows_per_sheet_;
  lxw_format* bold_;
  lxw_format* size_;
  lxw_format* date_;
  // The sheet being filled; null before the first one and after Finish.
  lxw_worksheet* sheet_ = nullptr;
  std::vector<WorkbookCell> header_;
  std::vector<size_t> widths_;
  // The index of the next row on the current sheet, which is also the number of rows already
  // written there.
  size_t row_ = 0;
  int sheets_ = 0;
};

bool IsHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Gives at least one field, even for an empty line, and keeps empty ones: "a\t\tb" gives "a", ""
// and "b". The fields are views into the line and become invalid when its buffer changes.
std::vector<std::string_view> SplitAtTabs(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  for (;;) {
    const size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string_view::npos ? tab : tab - start));
    if (tab == std::string_view::npos) return fields;
    start = tab + 1;
  }
}

// "report.txt" gives ".", and "/report.txt" gives "/" rather than an empty path.
std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

WorkbookCell CellForField(size_t column, std::string_view field, const ShortDateReader& dates) {
  WorkbookCell cell;
  if (column == kColSize) {
    if (std::optional<double> n = PlainNumber(field)) {
      cell.kind = WorkbookCell::Kind::kNumber;
      cell.number = *n;
      return cell;
    }
  } else if (column == kColDate) {
    if (std::optional<DateValue> d = dates.Read(field)) {
      cell.kind = WorkbookCell::Kind::kDate;
      cell.date = *d;
      return cell;
    }
  }
  // Reached also by a size or date that could not be read as one. The bytes are made valid first
  // because CutToCell relies on whole UTF-8 sequences.
  cell.text = CutToCell(ValidUtf8(field));
  return cell;
}

std::vector<std::string> XlsxTextRuns(const std::string& text) {
  std::vector<std::string> runs;
  size_t start = 0;
  // The search resumes right after each "_", so the one that closes an escape can open the next:
  // "_x0041_x0042_" becomes "_", "x0041_" and "x0042_".
  for (size_t pos = text.find('_'); pos != std::string::npos; pos = text.find('_', pos + 1)) {
    // The length test comes first; it keeps the indexes up to pos + 6 inside the text.
    if (pos + 7 > text.size() || (text[pos + 1] != 'x' && text[pos + 1] != 'X') ||
        !std::all_of(text.begin() + static_cast<std::ptrdiff_t>(pos) + 2,
                     text.begin() + static_cast<std::ptrdiff_t>(pos) + 6, IsHex) ||
        text[pos + 6] != '_')
      continue;
    runs.push_back(text.substr(start, pos + 1 - start));
    start = pos + 1;
  }
  runs.push_back(text.substr(start));
  return runs;
}

Status MakeWorkbook(const std::string& report_path, const std::string& workbook_path,
                    const WorkbookOptions& options) {
  LineReader report;
  Status opened = report.Open(report_path);
  if (!opened.ok()) return opened;
  const std::string dir = DirectoryOf(workbook_path);
  // Placed beside the final file so that the rename stays within one file system, where it
  // replaces the old workbook in one step.
  std::string temp = workbook_path + ".partial-XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) return Status::Errno("cannot create " + workbook_path);
  // As readable as any other file made here, not only by its owner.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  close(fd);
  lxw_workbook_options lxw_options = {};
  // In this mode the library keeps only the current row in memory, so rows must be written from
  // top to bottom, as row_ does.
  lxw_options.constant_memory = LXW_TRUE;
  std::string tmpdir = dir;
  lxw_options.tmpdir = tmpdir.data();
  lxw_workbook* book = workbook_new_opt(temp.c_str(), &lxw_options);
  if (!book) {
    unlink(temp.c_str());
    return Status::Fail("cannot create " + workbook_path + ": out of memory");
  }
  WorkbookWriter writer(book, options);
  // Learns the date form at this point, so the program must have set its locale before.
  ShortDateReader dates;
  std::string line;
  std::vector<WorkbookCell> cells;
  lxw_error failed = LXW_NO_ERROR;
  if (report.Next(&line)) {
    std::vector<std::string> titles;
    for (std::string_view f : SplitAtTabs(line)) titles.emplace_back(f);
    failed = writer.Header(titles);
  } else {
    // An empty report still gets a sheet, with nothing in its header row.
    failed = writer.Header({});
  }
  while (!failed && report.Next(&line)) {
    cells.clear();
    size_t column = 0;
    for (std::string_view f : SplitAtTabs(line)) cells.push_back(CellForField(column++, f, dates));
    failed = writer.Row(cells);
  }
  writer.Finish();
  // Closing runs after a failure as well, because it also frees the workbook. An earlier error is
  // kept in preference to the one from closing.
  const lxw_error closed = workbook_close(book);
  if (!failed) failed = closed;
  // A failed read ends the loop just as the end of the report does, so the reader's status is
  // asked here, and it takes precedence over a library error.
  if (!report.status().ok() || failed) {
    unlink(temp.c_str());
    return report.status().ok() ? Status::Fail(XlsxMessage(workbook_path, failed))
                                : report.status();
  }
  if (rename(temp.c_str(), workbook_path.c_str()) != 0) {
    // The status is made before unlink, which could overwrite errno.
    Status s = Status::Errno("cannot replace " + workbook_path);
    unlink(temp.c_str());
    return s;
  }
  return Status::Ok();
}

std::string WorkbookPathFor(const std::string& report_path) {
  const size_t slash = report_path.rfind('/');
  const size_t name = slash == std::string::npos ? 0 : slash + 1;
  // The name must be longer than the ending: "/r/LIST.TXT" gives "/r/LIST.xlsx", but a file named
  // just ".txt" gives ".txt.xlsx".
  if (report_path.size() - name > 4 &&
      EqualNoCase(std::string_view(report_path).substr(report_path.size() - 4), ".txt"))
    return report_path.substr(0, report_path.size() - 4) + ".xlsx";
  return report_path + ".xlsx";
}

bool WorkbookIsStale(const std::string& report_path, const std::string& workbook_path) {
  struct stat report, book;
  // lstat does not follow a link, so a link in the workbook's place counts as stale.
  if (lstat(workbook_path.c_str(), &book) != 0 || !S_ISREG(book.st_mode)) return true;
  // With no report to compare, the answer is stale, and MakeWorkbook then reports why it cannot be
  // opened.
  if (stat(report_path.c_str(), &report) != 0) return true;
  const struct timespec& r = report.st_mtim;
  const struct timespec& b = book.st_mtim;
  // Equal times count as stale, since the report may have been rewritten within the same clock
  // tick.
  return !(b.tv_sec > r.tv_sec || (b.tv_sec == r.tv_sec && b.tv_nsec > r.tv_nsec));
}

}  // namespace tabulon
