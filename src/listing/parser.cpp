/*
 * Takes one listing line apart by fixed columns and leaves the pieces in the shared state, where a
 * directory header's path stays in Current_Dir for the rows after it.
 */
#include "listing/parser.h"

#include <optional>
#include <string_view>

#include "platform/dates.h"
#include "platform/listing_layout.h"
#include "state/shared_state.h"

namespace tabulon {

void Parser() {
  Shared_State& st = SharedState();
  const std::string& line = st.Listing_Line;
  std::string_view view(line);
  constexpr std::string_view kBareHeader = kDirectoryHeader.substr(1);
  if (view.starts_with(kBareHeader)) {
    st.Current_Dir.assign(line, kBareHeader.size());
    return;
  }
  if (view.starts_with(kDirectoryHeader)) {
    st.Current_Dir.assign(line, kDirectoryHeader.size());
    return;
  }
  if (!line.empty() && line[0] == '.') return;
  // Past this point the fixed columns all lie inside the line, so substr and assign cannot throw
  // for a start beyond its end.
  if (line.size() <= kLongNameAt) return;

  std::optional<DateValue> date = ParseListingDate(view.substr(kDateAt, kDateWidth));
  size_t start = view.substr(kSizeAt, kSizeWidth).find_first_not_of(' ');
  if (!date || start == std::string_view::npos) return;
  // The position found counts from the size column; this makes it an index into the line.
  start += kSizeAt;

  // assign() keeps the fields' buffers from row to row.
  size_t blank = line.find(' ');
  if (blank != std::string::npos && blank >= 1 && blank <= kNameWidth)
    st.Row_Name.assign(line, 0, blank);
  st.Row_Ext.assign(line, kExtAt, kExtWidth);
  st.Row_Date = *date;
  st.Row_Time.assign(line, kTimeAt, kTimeWidth);
  st.Row_Long_Name.assign(line, kLongNameAt);
  st.Row_Size_Text.assign(line, start, kSizeEnd - start);
  st.Row_Size.clear();
  int removed = 0;
  for (char c : st.Row_Size_Text) {
    // Drops the first three commas, so "1,234,567" becomes "1234567"; a further one would stay.
    if (c == ',' && removed < 3) {
      ++removed;
      continue;
    }
    st.Row_Size.push_back(c);
  }
}

}  // namespace tabulon
