#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/status.h"

namespace tabulon {

class DriveMap;

// The whole text of the batch file at DOS path `dos_path`. A failure says
// whether the file could not be opened or not be read.
Result<std::string> ReadBatchFile(const DriveMap& drives, std::string_view dos_path);

// The command lines of a batch file's text, without their line ends. A text
// that holds a CR LF anywhere ends its lines with CR LF only, so that a lone
// LF or CR stays inside its line (where it makes that line invalid) and can
// never start a second command; any other text ends its lines with LF. A
// last line without a line end still counts.
std::vector<std::string_view> SplitBatchLines(std::string_view text);

}  // namespace tabulon
