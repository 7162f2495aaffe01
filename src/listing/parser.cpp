#include "listing/parser.h"

#include <optional>
#include <string_view>

#include "platform/dates.h"
#include "state/shared_state.h"

namespace tabulon {

void Parser() {
  Shared_State& st = SharedState();
  const std::string& line = st.Listing_Line;
  std::string_view view(line);
  if (view.substr(0, 13) == "Directory of ") {
    st.Current_Dir.assign(line, 13);
    return;
  }
  if (view.substr(0, 14) == " Directory of ") {
    st.Current_Dir.assign(line, 14);
    return;
  }
  if (!line.empty() && line[0] == '.') return;
  if (line.size() <= 44) return;

  std::optional<DateValue> date = ParseListingDate(view.substr(28, 8));
  size_t start = view.substr(12, 14).find_first_not_of(' ');
  if (!date || start == std::string_view::npos) return;
  start += 12;

  // assign() keeps the fields' buffers from row to row.
  size_t blank = line.find(' ');
  if (blank != std::string::npos && blank >= 1 && blank <= 8) st.Row_Name.assign(line, 0, blank);
  st.Row_Ext.assign(line, 9, 3);
  st.Row_Date = *date;
  st.Row_Time.assign(line, 37, 6);
  st.Row_Long_Name.assign(line, 44);
  st.Row_Size_Text.assign(line, start, 26 - start);
  st.Row_Size.clear();
  int removed = 0;
  for (char c : st.Row_Size_Text) {
    if (c == ',' && removed < 3) {
      ++removed;
      continue;
    }
    st.Row_Size.push_back(c);
  }
}

}  // namespace tabulon
