#pragma once

#include <chrono>
#include <functional>

namespace tabulon::testing {

// How long WaitFor polls before it gives up, and how often it looks. The
// deadline only ends a test whose event never comes: it is far beyond what
// any event takes on a loaded machine, and no test relies on it passing.
// (That something did not happen is told by an event too: see OpenWatch.)
inline constexpr std::chrono::milliseconds kWaitDeadline{120000};
inline constexpr std::chrono::milliseconds kPollInterval{10};

// Calls `done` until it returns true or `deadline` has passed, sleeping
// kPollInterval between calls; returns its last answer. For what other
// processes do (a started viewer writing its log); a window test waiting on
// its own widgets uses QTest::qWaitFor, which runs the event loop meanwhile.
bool WaitFor(const std::function<bool()>& done,
             std::chrono::milliseconds deadline = kWaitDeadline);

}  // namespace tabulon::testing
