/*
 * Builds failed Status values and errno texts; Errno goes through the three-argument Fail, which
 * keeps the reason and code apart from the joined message.
 */
#include "platform/status.h"

#include <cstring>

namespace tabulon {

Status Status::Fail(std::string message) {
  Status s;
  s.message_ = message.empty() ? std::string("unknown failure") : std::move(message);
  return s;
}

Status Status::Fail(const std::string& what, std::string reason, int error) {
  if (reason.empty()) reason = "unknown failure";
  Status s;
  // Joined before the move below, which empties `reason`: "open" and "denied" give "open: denied".
  s.message_ = what + ": " + reason;
  s.reason_ = std::move(reason);
  s.error_ = error;
  return s;
}

Status Status::Errno(const std::string& what, int error) {
  return Fail(what, std::strerror(error), error);
}

std::string ErrnoMessage(const std::string& what) { return ErrnoMessage(what, errno); }

std::string ErrnoMessage(const std::string& what, int err) {
  return what + ": " + std::strerror(err);
}

}  // namespace tabulon
