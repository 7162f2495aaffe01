#pragma once

#include "platform/status.h"

namespace tabulon {

struct ExecContext;

// Searches all of drive C for Search_Name + ".exe" ("dir c:\NAME.exe /s >
// c:\tabulon1.dir" through the scratch batch file) and reads the listing
// with Parser. Leaves in Row_Name the Convert-folded base name of the last
// match (empty when none) and in Current_Dir the short form of the last
// header's directory. A listing that cannot be read counts as no match.
// Fails only when the scratch batch file cannot be written.
Status Directory_Loop(ExecContext& exec);

// Each looks for its viewer and sets App_Found (1 when found) and, when
// found, Launch_Path to the short directory followed by the lower-case file
// name ("c:\progra~1\office\excel.exe"). A match in the root of drive C gets
// one backslash, not two.
Status Excel_Check(ExecContext& exec);
Status Lotus_123_Check(ExecContext& exec);
Status Netscape_Check(ExecContext& exec);
Status MS_IE_Check(ExecContext& exec);

}  // namespace tabulon
