#pragma once

#include <chrono>
#include <functional>

namespace tabulon::testing {

// How long WaitFor polls before it gives up, and how often it looks.
inline constexpr std::chrono::milliseconds kWaitDeadline{5000};
inline constexpr std::chrono::milliseconds kPollInterval{10};

// How long a test waits before it checks that something did not happen: a
// program that a wrong command line would have started has had time to leave
// its mark.
inline constexpr std::chrono::milliseconds kStrayProgramGrace{100};

// Calls `done` until it returns true or `deadline` has passed, sleeping
// kPollInterval between calls; returns its last answer. For what other
// processes do (a started viewer writing its log); a window test waiting on
// its own widgets uses QTest::qWaitFor, which runs the event loop meanwhile.
bool WaitFor(const std::function<bool()>& done,
             std::chrono::milliseconds deadline = kWaitDeadline);

}  // namespace tabulon::testing
