#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tabulon {

// The names of one directory in one block of memory: the bytes of each name
// followed by a NUL, and the offset of each. A name costs its bytes and
// five more, with no allocation of its own.
class NameTable {
 public:
  NameTable() = default;
  explicit NameTable(const std::vector<std::string>& names) {
    for (const std::string& name : names) Add(name);
  }

  // Appends a name (one without NUL bytes); false, and nothing added, when
  // the table already holds 4 GiB of names.
  bool Add(std::string_view name) {
    if (bytes_.size() + name.size() + 1 > UINT32_MAX) return false;
    starts_.push_back(static_cast<uint32_t>(bytes_.size()));
    bytes_.append(name);
    bytes_.push_back('\0');
    return true;
  }

  // Makes room for about `bytes` bytes of names and `count` names, so that
  // the table is not copied as it grows. Memory not yet written is not
  // taken from the system.
  void Reserve(size_t bytes, size_t count) {
    bytes_.reserve(bytes);
    starts_.reserve(count);
  }

  size_t size() const { return starts_.size(); }
  // The bytes its names take, NULs included.
  size_t bytes() const { return bytes_.size(); }
  bool empty() const { return starts_.empty(); }

  std::string_view operator[](size_t i) const {
    const size_t end = i + 1 < starts_.size() ? starts_[i + 1] : bytes_.size();
    return std::string_view(bytes_.data() + starts_[i], end - starts_[i] - 1);
  }
  // The name, NUL-terminated, for system calls.
  const char* c_str(size_t i) const { return bytes_.data() + starts_[i]; }

  void Clear() {
    bytes_.clear();
    starts_.clear();
  }
  // Gives back the memory of a large directory once it is done with.
  void Release() {
    std::string().swap(bytes_);
    std::vector<uint32_t>().swap(starts_);
  }

 private:
  std::string bytes_;
  std::vector<uint32_t> starts_;
};

}  // namespace tabulon
