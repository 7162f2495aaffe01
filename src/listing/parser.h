#pragma once

namespace tabulon {

// Classifies Listing_Line of the shared state and takes a file row apart by
// the columns of platform/listing_layout.h.
//  - A header line (" Directory of " or "Directory of " at its start) sets
//    Current_Dir to the rest of the line.
//  - A line that starts with "." or is 44 characters or shorter is ignored.
//  - Any other line is a row candidate: Row_Ext (columns 10-12),
//    Row_Size_Text (from the first non-blank of columns 13-26 through 26),
//    Row_Size (the same without its "," separators), Row_Date (29-36),
//    Row_Time (38-43) and Row_Long_Name (45 on) are written; Row_Name gets
//    the text before the first blank only when that blank is in columns 2-9.
//  - A row candidate whose date columns hold no date, or whose size columns
//    are blank, is taken as a line without a file row: nothing is written.
// No field is ever cleared. Callers store No_Row_Sentinel in Row_Name first
// and compare afterwards: a change means the line was a file row.
void Parser();

}  // namespace tabulon
