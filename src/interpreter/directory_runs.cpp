/*
 * Reads a directory into tables shared with its owner and, when they fill up, sorts it through
 * scratch files instead. Entries are first written in runs ordered by short-name key, then merged
 * so that the stream can number them one after another, and written again in runs in listing
 * order, which NextBatch merges and hands out. Plain 8.3 names also go through a sort of their
 * own, to find those that differ only in case. When any of this fails, Read starts over and holds
 * the whole directory in memory.
 */
#include "interpreter/directory_runs.h"

#include <algorithm>

#include "platform/directory.h"
#include "platform/text.h"
#include "platform/text_file.h"

namespace tabulon {
namespace {

// Adds `entry` to the tables of entries `names`, `types` and `short_names`;
// false when the names cannot take it.
bool Append(const RunEntry& entry, NameTable& names, std::vector<unsigned char>& types,
            std::vector<ShortName>& short_names) {
  // The name goes first because it is the one that can be refused; the three tables then still
  // agree index for index.
  if (!names.Add(entry.name)) return false;
  types.push_back(entry.type);
  short_names.push_back(entry.short_name);
  return true;
}

void ClearTables(NameTable& names, std::vector<unsigned char>& types,
                 std::vector<ShortName>& short_names) {
  names.Clear();
  types.clear();
  short_names.clear();
}

// Adds the entries of the tables to `runs` as one run, with their short
// names, and lets them go; false when the scratch file fails.
bool AddRunOf(EntryRuns& runs, NameTable& names, std::vector<unsigned char>& types,
              std::vector<ShortName>& short_names) {
  // The tables are emptied even when the run could not be written. Callers then give up on runs,
  // and Read fetches the entries again from the directory.
  const bool added = runs.AddRun(names, types, &short_names);
  ClearTables(names, types, short_names);
  return added;
}

}  // namespace

DirectoryRuns::DirectoryRuns(size_t run_bytes, const BlockText::ScratchMaker* make_scratch,
                             NameTable* names, std::vector<unsigned char>* types,
                             std::vector<ShortName>* short_names, std::atomic<size_t>* lendable)
    : run_bytes_(run_bytes),
      lendable_(lendable),
      make_scratch_(make_scratch),
      names_(*names),
      types_(*types),
      short_names_(*short_names) {}

DirectoryRuns::~DirectoryRuns() { GiveBack(); }

Status DirectoryRuns::Read(int fd, const std::string& header) {
  listing_.reset();
  ClearEntries();
  GiveBack();
  std::unique_ptr<EntryRuns> by_key, plain;
  ShortNameStream stream;
  const auto add_run = [&] {
    if (!by_key && !(by_key = NewRuns(RunOrder::kKeyed))) return false;
    // Has to come before AddRun, which empties names_.
    if (!AddPlainRun(plain)) return false;
    // Until the stream names them, the entries carry their sort keys where
    // their short names go.
    short_names_.resize(names_.size());
    for (size_t i = 0; i < names_.size(); ++i) {
      stream.Tell(names_[i]);
      short_names_[i] = ShortNameStream::OrderKey(names_[i]);
    }
    if (!AddRun(*by_key)) return false;
    // The rest goes in runs of run_bytes_: what was borrowed goes back.
    if (borrowed_ > 0) ReleaseEntries();
    return true;
  };
  bool in_memory = false;
  Status s = VisitNamesFd(fd, header, [&](std::string_view name, unsigned char type) {
    if (!names_.Add(name)) {
      in_memory = true;
    } else {
      types_.push_back(type);
      // A full table first tries to borrow, but only while no run has been written. With
      // run_bytes_ at 4 MiB, one loan raises the limit to 8 MiB; when no loan is left, the table
      // becomes the first run. Failure to write it stops the visit.
      in_memory = IsFull(names_) && !(!by_key && Borrow()) && !add_run();
    }
    return !in_memory;
  });
  if (!s.ok()) return s;
  // The entries since the last full table form the final run. Twins are told before SortForListing
  // because the stream must know them when it gives out names.
  if (by_key && !in_memory) in_memory = !add_run() || !TellTwins(plain.get(), stream);
  plain.reset();
  if (by_key && !in_memory) in_memory = !SortForListing(std::move(by_key), stream);
  if (in_memory) {
    listing_.reset();
    GiveBack();
    return ReadNamesFd(fd, header, &names_, &types_);
  }
  if (listing_) listing_->Merge();
  return Status::Ok();
}

void DirectoryRuns::ReleaseEntries() {
  names_.Release();
  std::vector<unsigned char>().swap(types_);
  std::vector<ShortName>().swap(short_names_);
  GiveBack();
}

void DirectoryRuns::GiveBack() {
  if (borrowed_ == 0) return;
  lendable_->fetch_add(borrowed_, std::memory_order_relaxed);
  borrowed_ = 0;
}

bool DirectoryRuns::Borrow() {
  if (!lendable_) return false;
  size_t left = lendable_->load(std::memory_order_relaxed);
  // A failed exchange reloads left, so the test is made again on the current amount and the shared
  // count cannot drop below zero. With 10 MiB lendable and runs of 4 MiB, two loans succeed and
  // the third is refused.
  while (left >= run_bytes_) {
    if (lendable_->compare_exchange_weak(left, left - run_bytes_, std::memory_order_relaxed)) {
      borrowed_ += run_bytes_;
      return true;
    }
  }
  return false;
}

bool DirectoryRuns::NextBatch(size_t most) {
  ClearEntries();
  RunEntry entry;
  // The limits are tested before Next, so that no entry is taken from the merge without room for
  // it. A failed merge also ends the batches, which is why the caller checks status() after the
  // last one.
  while (listing_ && names_.size() < most && !IsFull(names_) && listing_->Next(&entry) &&
         Keep(entry)) {
  }
  return names_.size() > 0;
}

Status DirectoryRuns::status() const { return listing_ ? listing_->status() : Status::Ok(); }

bool DirectoryRuns::IsFull(const NameTable& names) const {
  const size_t limit = run_bytes_ + borrowed_;
  // The floor of 1 matters for limits below 64 bytes, where the division gives 0 and even an empty
  // table would count as full.
  return names.bytes() >= limit || names.size() >= std::max<size_t>(limit / 64, 1);
}

bool DirectoryRuns::Keep(const RunEntry& entry) {
  return Append(entry, names_, types_, short_names_);
}

void DirectoryRuns::ClearEntries() { ClearTables(names_, types_, short_names_); }

std::unique_ptr<EntryRuns> DirectoryRuns::NewRuns(RunOrder order) const {
  const int scratch = make_scratch_ && *make_scratch_ ? (*make_scratch_)() : OpenTempScratchFile();
  return scratch < 0 ? nullptr : std::make_unique<EntryRuns>(scratch, order);
}

bool DirectoryRuns::AddRun(EntryRuns& runs) { return AddRunOf(runs, names_, types_, short_names_); }

bool DirectoryRuns::AddPlainRun(std::unique_ptr<EntryRuns>& plain) {
  NameTable run;
  for (size_t i = 0; i < names_.size(); ++i) {
    const std::string_view name = names_[i];
    if (name != "." && name != ".." && IsPlainShortName(name) && !run.Add(name)) return false;
  }
  if (run.size() == 0) return true;
  if (!plain && !(plain = NewRuns(RunOrder::kListing))) return false;
  // Only the names are used when this run is read back, so the types are zeros and no short names
  // are stored.
  return plain->AddRun(run, std::vector<unsigned char>(run.size(), 0), nullptr);
}

bool DirectoryRuns::TellTwins(EntryRuns* plain, ShortNameStream& stream) {
  if (!plain) return true;
  // In listing order, names equal without regard to case are neighbours.
  std::string last;
  RunEntry entry;
  plain->Merge();
  while (plain->Next(&entry)) {
    // Of FOO.TXT, Foo.txt and foo.txt, the one that sorts first stays in last and the other two
    // are told as twins.
    if (EqualNoCase(entry.name, last))
      stream.TellTwin(entry.name);
    else
      last.assign(entry.name);
  }
  return plain->status().ok();
}

bool DirectoryRuns::SortForListing(std::unique_ptr<EntryRuns> by_key, ShortNameStream& stream) {
  listing_ = NewRuns(RunOrder::kListing);
  if (!listing_) return false;
  // The entries the stream leaves for later, gathered into runs by bytes.
  std::unique_ptr<EntryRuns> left;
  NameTable left_names;
  std::vector<unsigned char> left_types;
  std::vector<ShortName> left_keys;
  const auto add_left = [&] {
    if (!left && !(left = NewRuns(RunOrder::kBytes))) return false;
    return AddRunOf(*left, left_names, left_types, left_keys);
  };
  RunEntry entry;
  by_key->Merge();
  while (by_key->Next(&entry)) {
    // The entry carries its key where its short name goes.
    if (stream.Next(entry.name, entry.short_name, &entry.short_name)) {
      // names_ was emptied by the last keyed run, so here it gathers named entries until they fill
      // a run in listing order.
      if (!Keep(entry) || (IsFull(names_) && !AddRun(*listing_))) return false;
    } else if (!Append(entry, left_names, left_types, left_keys) ||
               (IsFull(left_names) && !add_left())) {
      return false;
    }
  }
  // Next returns false at the end and on a failure alike; the status tells them apart, so that a
  // cut-off merge is not taken for a complete listing.
  if (!by_key->status().ok()) return false;
  // Its read buffers go before those of the runs left are merged.
  by_key.reset();
  if (left_names.size() > 0 && !add_left()) return false;
  if (left) {
    left->Merge();
    while (left->Next(&entry)) {
      // The field still holds the key saved with the entry, and is replaced by the finished short
      // name.
      entry.short_name = stream.NextLeft(entry.short_name);
      if (!Keep(entry) || (IsFull(names_) && !AddRun(*listing_))) return false;
    }
    if (!left->status().ok()) return false;
  }
  return AddRun(*listing_);
}

}  // namespace tabulon
