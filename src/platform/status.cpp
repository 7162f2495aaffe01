#include "platform/status.h"

#include <cerrno>
#include <cstring>

namespace tabulon {

std::string ErrnoMessage(const std::string& what) { return ErrnoMessage(what, errno); }

std::string ErrnoMessage(const std::string& what, int err) {
  return what + ": " + std::strerror(err);
}

}  // namespace tabulon
