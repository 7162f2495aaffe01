#pragma once

namespace tabulon {

// The interpreter's exit status, also the outcome of each of its commands.
// Done: the command did its work ("File not found" is an answer, not a
// failure). Unreadable: a listing that is complete except for directories
// that could not be read. Failed: anything else went wrong.
inline constexpr int kExitDone = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUnreadable = 2;

// The outcome of two commands (or two parts of one) taken together: a
// failure outweighs unreadable directories, which outweigh success.
constexpr int CombineExit(int a, int b) {
  if (a == kExitFailed || b == kExitFailed) return kExitFailed;
  if (a == kExitUnreadable || b == kExitUnreadable) return kExitUnreadable;
  return kExitDone;
}

}  // namespace tabulon
