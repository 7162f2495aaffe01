/*
 * Writes a directory's device and inode numbers as decimal text and reads them back, refusing
 * numbers that do not fit the system's types.
 */
#include "platform/directory_identity.h"

#include <charconv>

namespace tabulon {
namespace {

// A whole decimal number, nothing else; nullopt otherwise.
std::optional<unsigned long long> Number(std::string_view text) {
  unsigned long long value = 0;
  if (text.empty()) return std::nullopt;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // from_chars stops at the first byte that is no digit, so "12x" leaves ptr before end and is
  // refused.
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

}  // namespace

DirectoryIdentity IdentityOf(const struct stat& st) { return {st.st_dev, st.st_ino}; }

std::string IdentityText(const DirectoryIdentity& id) {
  return std::to_string(static_cast<unsigned long long>(id.dev)) + ":" +
         std::to_string(static_cast<unsigned long long>(id.ino));
}

std::optional<DirectoryIdentity> ParseIdentity(std::string_view text) {
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  std::optional<unsigned long long> dev = Number(text.substr(0, colon));
  std::optional<unsigned long long> ino = Number(text.substr(colon + 1));
  if (!dev || !ino) return std::nullopt;
  DirectoryIdentity id;
  id.dev = static_cast<dev_t>(*dev);
  id.ino = static_cast<ino_t>(*ino);
  // The casts can drop high bits where dev_t or ino_t is narrower, and the result would then name
  // another directory.
  if (id.dev != *dev || id.ino != *ino) return std::nullopt;
  return id;
}

}  // namespace tabulon
