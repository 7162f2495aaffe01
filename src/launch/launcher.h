#pragma once

#include <string>

#include "platform/status.h"

namespace tabulon {

struct Platform;

// One viewer button: its check, report and the status text when its viewer
// is not on drive C.
struct ViewerButton {
  Status (*check)(Platform&);
  const char* report;     // "FILE_DAT.txt" or "FILE_DAT.html"
  const char* not_found;  // "Excel not found on C: Drive."
};

extern const ViewerButton kExcelButton;     // Command2
extern const ViewerButton kNetscapeButton;  // Command3
extern const ViewerButton kLotusButton;     // Command4
extern const ViewerButton kIeButton;        // Command5

// "c:\command.com /c " + Launch_Path + " " + Short_Program_Dir + report.
std::string LaunchCommandLine(const std::string& report);

// The Custom App buttons' work after their status text: Launch_Path becomes
// the short form of Chosen_Path followed by App_File_Name, and the Custom
// App is started on the report. A file name with a blank is put on the
// command line by its short name, so that it stays one word.
Status LaunchCustomApp(Platform& platform, const std::string& report);

}  // namespace tabulon
