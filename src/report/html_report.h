#pragma once

#include <cstddef>
#include <string>

namespace tabulon {

class FileWriter;

// The wording of the copyright notice in the HTML heading cell.
inline constexpr const char* kHtmlCopyright =
    "Tabulon is free software by the Tabulon developers; this page was made by it.";

// The HTML report FILE_DAT.html: a head with one table heading, 10 lines per
// row, a footer. Every text that comes from the file system is HTML-escaped,
// and link targets are percent-encoded too, so no name can add markup.
class HtmlReport {
 public:
  // Writes the 19 head lines. `inventory_dir` is the short inventory
  // directory (trailing "\"), `long_inventory_dir` the one the user chose,
  // and `conversion_result` the full short-path result the base address is
  // made from. Fixes the reference length that decides link kinds.
  void WriteHead(FileWriter& out, const std::string& inventory_dir,
                 const std::string& long_inventory_dir, const std::string& conversion_result);

  // Writes one row from the shared state's row fields and Current_Dir. For a
  // directory row, Row_Size_Text becomes "<strong>DIRECTORY</strong>".
  void WriteRow(FileWriter& out, const std::string& index_text);

  // Writes "</Table>", "</Body>", "</HTML>".
  void WriteFooter(FileWriter& out);

 private:
  size_t reference_length_ = 0;
};

// The long name as shown: whole up to 26 characters, else "..." and its last 24.
std::string Display_Name(const std::string& long_name);
// The directory as shown: whole up to 30 characters, else "..." and its last 26.
std::string Directory_Text(const std::string& dir);

}  // namespace tabulon
