#pragma once

#include <string>

namespace tabulon {

class FileWriter;

// The tab-separated report FILE_DAT.txt. Every line ends with CR LF; fields
// are written exactly as held, one TAB between them.

// The header line: the eight column titles.
void WriteTextHeader(FileWriter& out);

// One row from the row fields and Current_Dir of the shared state:
// Row_Name, Row_Ext, Row_Size, Date_Text, Row_Time, Row_Long_Name,
// Current_Dir and "Notes: On #" + index_text.
void WriteTextRow(FileWriter& out, const std::string& index_text);

}  // namespace tabulon
