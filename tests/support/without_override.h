#pragma once

#include <functional>
#include <optional>
#include <string>

namespace tabulon::testing {

// Runs `body` in a child process that cannot pass over file permissions:
// without CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH, also for the programs
// it starts (the bounding set drops them too). For root that is what makes a
// folder of mode 711 unreadable; anyone else has them not. Returns what
// `body` returned (or a text saying that the child died), or nullopt when
// they cannot be dropped here (the caller skips). Every failure check belongs in the parent: the
// child only reports.
std::optional<std::string> RunWithoutOverride(const std::function<std::string()>& body);

}  // namespace tabulon::testing
