#pragma once

#include <string>

#include "platform/status.h"

namespace tabulon {

struct ExecContext;
class InventoryView;

// The report file names, in the program directory.
inline constexpr const char* Text_Report_Name = "FILE_DAT.txt";
inline constexpr const char* Html_Report_Name = "FILE_DAT.html";

// Runs one inventory of Inventory_Dir (a DOS path with a trailing backslash,
// as the Directory Selection window hands it over). `program_dir` is the DOS
// path of the program's own directory. The run sets Program_Dir,
// Short_Program_Dir and Inventory_Dir (its short form), fills the directory
// boxes, has the interpreter list the tree into c:\tabulon0.dir, and streams
// every line of that listing through Parser into FILE_DAT.txt and
// FILE_DAT.html in the program directory, reading the whole listing. A
// complete run ends with the HTML footer and the status "Activate a
// Spreadsheet...".
//
// A step that fails (a listing that cannot be read, a report that cannot be
// written) ends the run with a failure naming the file and the reason; the
// files are closed and the reports of an earlier run stay as they were, so a
// half-written report is never left under the report names. While another
// copy of the program writes the reports of the same directory, the run
// waits for it, calling the runner's Idle(). Before anything else in the
// program directory, a replacement of the reports that a crash cut short is
// finished or undone.
Status InventoryRun(ExecContext& exec, InventoryView& view, const std::string& program_dir);

// For the start of the program: finishes or undoes a replacement of the two
// reports in DOS directory `program_dir` that a crash cut short
// (RecoverReportPair), unless another copy of the program holds the scratch
// lock or the directory's lock (ReportFolderLock) and so may be replacing
// them. A failure names the reason; the next
// inventory into that directory tries again before anything else.
Status RecoverReports(ExecContext& exec, const std::string& program_dir);

}  // namespace tabulon
