#pragma once

#include "platform/status.h"

namespace tabulon {

struct ExecContext;

// Replaces the DOS path in Current_Dir of the shared state by its short
// form: drive letter as given, each component squeezed and lower-cased by
// Convert, a component longer than 8 characters after that (and not a valid
// 8.3 name with an extension) replaced by its first six characters and
// "~1". For every such component but the last, the interpreter lists the
// parent directory for names that begin with its first six characters that
// are not blanks, a blank before them matched by "?" ("dir c:\progra* >
// c:\tabulon2.dir" through the scratch batch file), and the row whose long
// name equals the component without regard to the case of A-Z gives the real
// short name (with its extension, if any). A component whose first
// characters cannot stand on a command line (a control character, a
// wildcard, a redirection) is not looked up and keeps its guess. The result
// always ends with a backslash after the last component, so a path ending in
// "\" gives one ending in "\\". A lookup listing that cannot be read leaves
// the guess. Fails only when the scratch batch file cannot be written.
Status Compressor(ExecContext& exec);

}  // namespace tabulon
