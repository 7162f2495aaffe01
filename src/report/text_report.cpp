/*
 * Builds each report row from the shared state in one reused buffer and hands it to the writer in
 * a single call.
 */
#include "report/text_report.h"

#include <string_view>

#include "platform/text_file.h"
#include "report/renderings.h"
#include "state/shared_state.h"

namespace tabulon {

void WriteTextHeader(FileWriter& out) {
  out.WriteLine("File Name\text\tFile Size\tDate\tTime\tLong File Name\tDirectory\tIndex");
}

void WriteTextRow(FileWriter& out, const std::string& index_text) {
  const Shared_State& st = SharedState();
  constexpr std::string_view kIndexStart = "Notes: On #", kLineEnd = "\r\n";
  const std::string& date = Date_Text(st.Row_Date);
  const std::string* const fields[] = {&st.Row_Name, &st.Row_Ext,       &st.Row_Size,   &date,
                                       &st.Row_Time, &st.Row_Long_Name, &st.Current_Dir};
  size_t most = kIndexStart.size() + index_text.size() + kLineEnd.size();
  // The 1 per field is its tab. PutText gets no limit, so this sum must cover everything put
  // below: index text "7" takes 11 + 1 + 2 = 14 bytes besides the fields.
  for (const std::string* field : fields) most += field->size() + 1;
  // The line is made in a buffer of the thread's that only grows.
  thread_local std::string line;
  if (line.size() < most) line.resize(most);
  char* at = line.data();
  for (const std::string* field : fields) {
    at = PutText(*field, at);
    *at++ = '\t';
  }
  at = PutText(kIndexStart, at);
  at = PutText(index_text, at);
  at = PutText(kLineEnd, at);
  // After a longer row the buffer exceeds this one, so `at` gives the length.
  out.Write(std::string_view(line.data(), static_cast<size_t>(at - line.data())));
}

}  // namespace tabulon
