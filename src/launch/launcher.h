#pragma once

#include <string>

#include "platform/status.h"

namespace tabulon {

struct ExecContext;

// One viewer button: its check, report and the status text when its viewer
// is not on drive C.
struct ViewerButton {
  Status (*check)(ExecContext&);
  const char* report;     // Text_Report_Name or Html_Report_Name
  const char* not_found;  // "Excel not found on C: Drive."
};

extern const ViewerButton kExcelButton;     // Command2
extern const ViewerButton kNetscapeButton;  // Command3
extern const ViewerButton kLotusButton;     // Command4
extern const ViewerButton kIeButton;        // Command5

// "c:\command.com /c " + Launch_Path + " " + Short_Program_Dir + report.
std::string LaunchCommandLine(const std::string& report);

// The Custom App buttons' work after their status text: Launch_Path becomes
// the short form of App_Dir followed by App_File_Name, pinned to exactly
// that file (a name that is not one clean word, such as one with a blank,
// goes by its short name), and the Custom App is started on the report. It
// is the program chosen in the Custom App Selection window, whatever
// directory has been chosen for an inventory since. Starts nothing when no
// Custom App was chosen; fails, and starts nothing, when it cannot be named
// exactly.
Status LaunchCustomApp(ExecContext& exec, const std::string& report);

}  // namespace tabulon
