#include "report/text_report.h"

#include "platform/text_file.h"
#include "report/renderings.h"
#include "state/shared_state.h"

namespace tabulon {

void WriteTextHeader(FileWriter& out) {
  out.WriteLine("File Name\text\tFile Size\tDate\tTime\tLong File Name\tDirectory\tIndex");
}

void WriteTextRow(FileWriter& out, const std::string& index_text) {
  const Shared_State& st = SharedState();
  thread_local std::string line;
  line.clear();
  for (const std::string* field : {&st.Row_Name, &st.Row_Ext, &st.Row_Size}) {
    line += *field;
    line += '\t';
  }
  line += Date_Text(st.Row_Date);
  line += '\t';
  for (const std::string* field : {&st.Row_Time, &st.Row_Long_Name, &st.Current_Dir}) {
    line += *field;
    line += '\t';
  }
  line += "Notes: On #";
  line += index_text;
  line += "\r\n";
  out.Write(line);
}

}  // namespace tabulon
