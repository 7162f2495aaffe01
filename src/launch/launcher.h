#pragma once

#include <cstdint>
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

// Starts the viewer that the button's check found (Launch_Path) on the
// button's report, through the interpreter, and returns what the status box
// is to say then; empty to leave it as it is. When the viewer did not start,
// why: the interpreter's line, which for our own viewers says what is
// missing and what to install. When a browser started on an HTML report
// that is too large for it, LargeHtmlReportNote.
std::string LaunchViewer(ExecContext& exec, const ViewerButton& button);

// Empty for an HTML report of `bytes` bytes that a browser shows in a few
// seconds; for a larger one, a note that a browser takes minutes and
// gigabytes of memory for it, and that the spreadsheet buttons show the same
// table.
std::string LargeHtmlReportNote(uint64_t bytes);

// Why the last command that `exec`'s runner ran failed, in one line for the
// user: its last line on standard error, or what ended it; empty when it
// succeeded.
std::string LastCommandFailure(const ExecContext& exec);

// The Custom App buttons' work after their status text: Launch_Path becomes
// the short form of App_Dir followed by App_File_Name, pinned to exactly
// that file (a name that is not one clean word, such as one with a blank,
// goes by its short name), and the Custom App is started on the report. It
// is the program chosen in the Custom App Selection window, whatever
// directory has been chosen for an inventory since. Starts nothing when no
// Custom App was chosen; fails, and starts nothing, when it cannot be named
// exactly, and fails with the interpreter's reason when it cannot be
// started.
Status LaunchCustomApp(ExecContext& exec, const std::string& report);

}  // namespace tabulon
