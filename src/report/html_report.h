#pragma once

#include <cstddef>
#include <string>

#include "platform/dates.h"
#include "report/folder_resolver.h"

namespace tabulon {

class DriveMap;
class FileWriter;

// The wording of the copyright notice in the HTML heading cell.
inline constexpr const char* kHtmlCopyright =
    "Tabulon is free software by the Tabulon developers; this page was made by it.";

// The line right after "<Head>" that tells a browser how the page is encoded:
// names on this system are UTF-8, and a browser left to guess garbles them.
inline constexpr const char* kHtmlCharsetLine =
    "<META http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">";

// One row of the HTML report: the shared state's row fields and
// Current_Dir as Parser left them, and the row's index text; a copy, so that
// the row can be written on another thread while the next is parsed.
struct HtmlRow {
  std::string name, ext, size_text, time, long_name, dir, index_text;
  DateValue date;
  bool is_dir = false;
};

// The HTML report FILE_DAT.html: a head with one table heading, 10 lines per
// row, a footer. Every text that comes from the file system is HTML-escaped,
// and link targets are percent-encoded too, so no name can add markup. The
// base address and the absolute links are file:// URLs of the host folders
// (the listing's short folder paths resolved through `drives`), so a browser
// on this machine opens every link.
class HtmlReport {
 public:
  // `drives` must outlive the report.
  explicit HtmlReport(const DriveMap& drives) : drives_(drives), folders_(drives) {}

  // Writes the 20 head lines (the charset line third). `inventory_dir` is the short inventory
  // directory (trailing "\"), `long_inventory_dir` the one the user chose,
  // and `conversion_result` the full short-path result the base address is
  // made from. Fixes the reference length that decides link kinds.
  void WriteHead(FileWriter& out, const std::string& inventory_dir,
                 const std::string& long_inventory_dir, const std::string& conversion_result);

  // Writes one row from the shared state's row fields and Current_Dir
  // (TakeRow, then the row).
  void WriteRow(FileWriter& out, const std::string& index_text);
  // Copies the current row from the shared state into *row (its strings'
  // memory reused). For a directory row, Row_Size_Text becomes
  // "<strong>DIRECTORY</strong>".
  static void TakeRow(const std::string& index_text, HtmlRow* row);
  // Writes `row`; touches no shared state, so that it may run on another
  // thread than the parsing, one thread at a time.
  void WriteRow(FileWriter& out, const HtmlRow& row);

  // Writes "</Table>", "</Body>", "</HTML>".
  void WriteFooter(FileWriter& out);

 private:
  // Appends the link target of `row` to *out: relative to the base, or the
  // file URL of its folder and its name.
  void AppendLinkTarget(const HtmlRow& row, std::string* out);
  // The short name of `row` ("README.TXT").
  static std::string ShortNameOfRow(const HtmlRow& row);
  // The long name of `row`, whose listing shows "?" (for a control
  // character, or for itself), as the file system has it in host folder
  // `host`.
  static std::string RealName(const HtmlRow& row, const std::string& host);

  const DriveMap& drives_;
  FolderResolver folders_;
  size_t reference_length_ = 0;
  std::string base_host_;  // the inventory folder; empty when it cannot be resolved
  // The row being written, and its link target; their memory is kept from
  // row to row.
  std::string row_buffer_, link_target_;
  // The folder of the last link made, resolved once for all its rows: its
  // DOS path, whether it resolved, its host path and its link address.
  std::string link_dir_;
  bool link_resolved_ = false;
  std::string link_host_, link_folder_;
  // The directory cell of the last row, as shown, for the rows after it in
  // the same directory.
  std::string dir_cell_of_, dir_cell_;
};

// The long name as shown: whole up to 26 characters, else "..." and its last
// 24. Characters are counted and cut as platform/utf8.h says, so a UTF-8
// sequence is never split.
std::string Display_Name(const std::string& long_name);
// The directory as shown: whole up to 30 characters, else "..." and its last
// 26, counted the same way.
std::string Directory_Text(const std::string& dir);

}  // namespace tabulon
