#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/status.h"

namespace tabulon {

class DriveMap;
struct ExecContext;

// The scratch files on the root of drive C.
inline constexpr const char* Scratch_Batch = "c:\\tabulon_.bat";
inline constexpr const char* Inventory_Listing = "c:\\tabulon0.dir";
inline constexpr const char* Search_Listing = "c:\\tabulon1.dir";
inline constexpr const char* Lookup_Listing = "c:\\tabulon2.dir";

// The start of every command line handed to ExecCmd, and the one that runs
// the scratch batch file.
inline constexpr const char* Interpreter_Prefix = "c:\\command.com /c ";
inline const std::string Batch_Command_Line = std::string(Interpreter_Prefix) + Scratch_Batch;

// Writes `lines` into the scratch batch file (each ended by CR LF, replacing
// what it held), closes it and runs it with ExecCmd, holding the scratch
// lock. A line holding a control character (which would split or bend the
// command) is refused: a failure, nothing written and nothing run. So is a
// batch file that cannot be written, and a line whose redirection ("> c:\x")
// names a special file (a FIFO, a device): those are never opened. How the run ended is in
// exec.runner.last().
Status RunBatch(ExecContext& exec, std::initializer_list<std::string_view> lines);

// Removes a scratch listing before the command that writes it runs, so
// that a listing left by an earlier command can never pass for its output.
// A listing that is not there is fine; a special file (a FIFO, a device)
// in its place is left for the writer to refuse.
void DiscardListing(const DriveMap& drives, const char* listing);

// Quit's clean-up, under the scratch lock: one batch run deleting the three
// listings, then the batch file left holding "cd \" (not run).
Status CleanUpScratch(ExecContext& exec);

}  // namespace tabulon
