#pragma once

#include <string>

#include "platform/dates.h"

namespace tabulon {

// Marks a listing line that holds no file row: callers store it in Row_Name
// before every parse and compare afterwards.
inline constexpr const char* No_Row_Sentinel = "not a row containing file data";

// The record through which the windows and procedures hand data to each
// other. Every text field starts empty; nothing clears it but Reset().
struct Shared_State {
  std::string Chosen_Path;        // last directory chosen in a directory list
  std::string App_File_Name;      // file name of the chosen Custom App
  std::string App_Dir;            // its directory, trailing "\"; New leaves it
  std::string Inventory_Dir;      // directory to inventory (later its short form)
  std::string Search_Name;        // base name of the viewer being looked for
  std::string Program_Dir;        // the program's own directory, lower-cased, with "\"
  std::string Short_Program_Dir;  // its short form, one trailing "\"
  std::string Listing_Line;       // the listing line read last
  std::string Row_Name;           // 8.3 base name of the last file row, or the sentinel
  std::string Row_Ext;            // extension column of the last row candidate
  std::string Row_Size;           // size column without separators
  std::string Row_Size_Text;      // size column as listed
  std::string Row_Long_Name;      // long name column
  DateValue Row_Date;             // date column as a date
  std::string Row_Time;           // time column, 6 characters
  std::string Current_Dir;        // directory of the rows being read; Compressor's path
  std::string Launch_Path;        // program to start: a found viewer or the Custom App
  int App_Found = 0;              // 1 when the last viewer check found its program

  void Reset() { *this = Shared_State(); }
};

// The one record of the process.
Shared_State& SharedState();

}  // namespace tabulon
