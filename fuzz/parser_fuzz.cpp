// Feeds arbitrary lines to the listing parser and checks the row fields.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "listing/parser.h"
#include "platform/listing_layout.h"
#include "state/shared_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tabulon::Shared_State& st = tabulon::SharedState();
  // The state is shared by the whole process, so fields left by the previous input must go before
  // the next line is parsed.
  st.Reset();
  st.Listing_Line.assign(reinterpret_cast<const char*>(data), size);
  // Parser has no return value: a row shows only by Row_Name being overwritten, and the other
  // fields are checked only then.
  st.Row_Name = tabulon::No_Row_Sentinel;
  tabulon::Parser();
  if (st.Row_Name != tabulon::No_Row_Sentinel) {
    if (st.Row_Name.empty() || st.Row_Name.size() > tabulon::kNameWidth) abort();
    if (st.Row_Ext.size() != tabulon::kExtWidth || st.Row_Time.size() != tabulon::kTimeWidth)
      abort();
    if (st.Row_Size_Text.empty() || st.Row_Size_Text.size() > tabulon::kSizeWidth) abort();
    if (st.Row_Long_Name.size() + tabulon::kLongNameAt != st.Listing_Line.size()) abort();
  }
  return 0;
}
