#include "interpreter/entry_runs.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/text.h"

namespace tabulon {
namespace {

// A record: the name's length (two bytes), the type, the short name's
// length, the short name, the name.
constexpr size_t kHead = 4;
// What one run reads from the file at a time; far more than one record.
constexpr size_t kReadBytes = 16 << 10;
// What AddRun gathers before it writes.
constexpr size_t kWriteBytes = 64 << 10;

}  // namespace

EntryRuns::~EntryRuns() {
  if (fd_ >= 0) close(fd_);
}

bool EntryRuns::Write(const std::string& bytes) {
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t n =
        pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(size_ + done));
    if (n < 0 && errno == EINTR) continue;
    // A pwrite that returns 0 sets no errno, so it is reported as a full disk instead of being
    // tried forever.
    if (n <= 0) {
      status_ = Status::Errno("cannot write a scratch file", n < 0 ? errno : ENOSPC);
      return false;
    }
    done += static_cast<size_t>(n);
  }
  // size_ moves only when all the bytes are down, so it marks the end of complete writes.
  size_ += bytes.size();
  return true;
}

bool EntryRuns::AddRun(const NameTable& names, const std::vector<unsigned char>& types,
                       const std::vector<ShortName>* short_names) {
  if (!status_.ok()) return false;
  if (order_ == RunOrder::kKeyed && !short_names) {
    status_ = Status::Fail("runs by key were given no keys");
    return false;
  }
  // Only indexes are sorted; names, types and short names stay where they are and are looked up by
  // index when the records are packed.
  sorted_.resize(names.size());
  for (size_t i = 0; i < sorted_.size(); ++i) sorted_[i] = static_cast<uint32_t>(i);
  if (order_ == RunOrder::kBytes) {
    SortByBytes(sorted_, [&](uint32_t i) { return names[i]; });
  } else if (order_ == RunOrder::kListing) {
    SortNoCase(sorted_, [&](uint32_t i) { return names[i]; });
  } else {
    // Sorted by bytes, then stably by key; keys (at most 15 bytes, none 0)
    // compared as two numbers that order as their bytes do.
    SortByBytes(sorted_, [&](uint32_t i) { return names[i]; });
    keyed_.resize(sorted_.size());
    for (size_t k = 0; k < sorted_.size(); ++k) {
      const ShortName& key = (*short_names)[sorted_[k]];
      // Zero padding makes a shorter key sort before a longer one that begins with it: "AB" gives
      // 0x4142000000000000 and "ABC" 0x4142430000000000 once the bytes are swapped.
      unsigned char bytes[16] = {};
      std::memcpy(bytes, key.text, key.size);
      uint64_t high, low;
      std::memcpy(&high, bytes, 8);
      std::memcpy(&low, bytes + 8, 8);
      keyed_[k] = {__builtin_bswap64(high), __builtin_bswap64(low), sorted_[k]};
    }
    // The sort must be stable: entries with equal keys keep the byte order from the sort above,
    // which is what Before expects of each run.
    std::stable_sort(keyed_.begin(), keyed_.end(), [](const Keyed& a, const Keyed& b) {
      return a.high != b.high ? a.high < b.high : a.low < b.low;
    });
    for (size_t k = 0; k < sorted_.size(); ++k) sorted_[k] = keyed_[k].entry;
  }
  const uint64_t begin = size_;
  std::string out;
  // The buffer is below kWriteBytes before each record, so the extra room takes the one that
  // crosses the limit without growing the string.
  out.reserve(kWriteBytes + 512);
  for (uint32_t i : sorted_) {
    const std::string_view name = names[i];
    const std::string_view short_name = short_names ? (*short_names)[i].view() : std::string_view();
    // The name's length is stored low byte first: 300 becomes 44 and 1, which Advance puts
    // together again as 44 + 1 * 256.
    const char head[kHead] = {static_cast<char>(name.size() & 0xff),
                              static_cast<char>(name.size() >> 8), static_cast<char>(types[i]),
                              static_cast<char>(short_name.size())};
    out.append(head, kHead);
    out.append(short_name);
    out.append(name);
    if (out.size() >= kWriteBytes) {
      if (!Write(out)) return false;
      out.clear();
    }
  }
  if (!Write(out)) return false;
  // The run is noted only after its last byte is written, so Merge never reads a partial one.
  runs_.push_back({begin, size_});
  return true;
}

bool EntryRuns::Advance(Cursor& c) {
  const auto unused = [&] { return c.buffer.size() - c.pos; };
  const auto need = [&](size_t bytes) {
    if (unused() >= bytes) return true;
    c.buffer.erase(0, c.pos);
    c.pos = 0;
    while (unused() < bytes && c.at < c.end && status_.ok()) {
      const size_t had = c.buffer.size();
      const size_t want = static_cast<size_t>(std::min<uint64_t>(kReadBytes, c.end - c.at));
      c.buffer.resize(had + want);
      const ssize_t n = pread(fd_, c.buffer.data() + had, want, static_cast<off_t>(c.at));
      const int error = errno;
      c.buffer.resize(had + static_cast<size_t>(std::max<ssize_t>(n, 0)));
      if (n < 0 && error == EINTR) continue;
      if (n <= 0)
        status_ = Status::Errno("cannot read a scratch file", n < 0 ? error : EIO);
      else
        c.at += static_cast<uint64_t>(n);
    }
    if (unused() < bytes && status_.ok()) status_ = Status::Fail("a scratch file ended early");
    return unused() >= bytes;
  };
  if (unused() == 0 && c.at == c.end) return false;
  if (!need(kHead)) return false;
  const unsigned char* head = reinterpret_cast<const unsigned char*>(c.buffer.data() + c.pos);
  const size_t name_size = head[0] | static_cast<size_t>(head[1]) << 8;
  const unsigned char type = head[2];
  const size_t short_size = head[3];
  if (!need(kHead + short_size + name_size)) return false;
  const char* record = c.buffer.data() + c.pos;
  c.entry.type = type;
  c.entry.short_name.Assign(std::string_view(record + kHead, short_size));
  c.entry.name = std::string_view(record + kHead + short_size, name_size);
  c.key = NameKey(c.entry.name, order_ == RunOrder::kListing);
  c.pos += kHead + short_size + name_size;
  return true;
}

bool EntryRuns::Before(const Cursor& a, const Cursor& b) const {
  if (order_ == RunOrder::kKeyed && a.entry.short_name.view() != b.entry.short_name.view())
    return a.entry.short_name.view() < b.entry.short_name.view();
  // Names whose keys differ are in order by their keys alone; those whose
  // keys are equal are equal in their first 16 bytes (folded for kListing).
  if (a.key != b.key) return a.key < b.key;
  if (order_ == RunOrder::kListing) return LessNoCaseAfter(a.entry.name, b.entry.name, 16);
  return a.entry.name < b.entry.name;
}

// The heap holds cursor indexes, so cursors never move while their entries point into their own
// buffers.
void EntryRuns::Merge() {
  cursors_.assign(runs_.size(), Cursor());
  heap_.clear();
  taken_ = SIZE_MAX;
  // A heap puts its greatest first: the entry that comes first is greatest.
  for (size_t k = 0; k < runs_.size(); ++k) {
    cursors_[k].at = runs_[k].first;
    cursors_[k].end = runs_[k].second;
    if (Advance(cursors_[k])) heap_.push_back(k);
  }
  std::make_heap(heap_.begin(), heap_.end(),
                 [&](size_t a, size_t b) { return Before(cursors_[b], cursors_[a]); });
}

void EntryRuns::SinkFirst() {
  for (size_t at = 0;;) {
    size_t first = at;
    for (size_t child = 2 * at + 1; child <= 2 * at + 2 && child < heap_.size(); ++child)
      if (Before(cursors_[heap_[child]], cursors_[heap_[first]])) first = child;
    if (first == at) return;
    std::swap(heap_[at], heap_[first]);
    at = first;
  }
}

bool EntryRuns::Next(RunEntry* entry) {
  const auto later = [&](size_t a, size_t b) { return Before(cursors_[b], cursors_[a]); };
  if (taken_ != SIZE_MAX) {
    // The entry given last is used now: its run, first in the heap, moves
    // on and sinks to its place, or leaves the heap at its end.
    if (Advance(cursors_[taken_])) {
      SinkFirst();
    } else {
      std::pop_heap(heap_.begin(), heap_.end(), later);
      heap_.pop_back();
    }
    taken_ = SIZE_MAX;
  }
  if (heap_.empty() || !status_.ok()) return false;
  taken_ = heap_.front();
  *entry = cursors_[taken_].entry;
  return true;
}

}  // namespace tabulon
