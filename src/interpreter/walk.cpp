#include "interpreter/walk.h"

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <stdlib.h>

#include <algorithm>
#include <list>
#include <thread>

#include "interpreter/exit_status.h"
#include "platform/listing_layout.h"
#include "platform/network_file_system.h"

namespace tabulon {
namespace {

// No more is handed out to read ahead while this many blocks, or bytes in
// memory, wait to be written (one block with hand_out_every_step); reads
// already in flight still come in on top.
constexpr size_t kMostWaiting = 256;
constexpr uint64_t kMostWaitingBytes = 4 << 20;
// A block past this size goes on in a scratch file.
constexpr size_t kSpillAt = 256 << 10;
// Directories read at once across a network: enough to hide a round trip
// of half a millisecond behind the time it takes to list what comes back.
constexpr unsigned kNetworkInFlight = 48;
// Directories read at once on a local disk, with two cores or more: two
// per core, at least enough to keep a cold disk's queue full. They start
// on a thread for each of two cores in three, leaving the rest to the
// program that reads the listing as it grows (more threads only take turns
// with it on a warm cache); each read that has to wait for the disk adds a
// thread, up to one per read.
constexpr unsigned kLocalInFlight = 16;
constexpr unsigned kLocalInFlightPerCore = 2;
// What the listers' runs of huge directories take in memory together, at
// most (each between a quarter megabyte and Lister::kRunBytes), and what
// they may borrow beyond that, so that a large directory read alone stays
// in memory or is sorted in fewer runs.
constexpr size_t kListerBytes = 16 << 20;
constexpr size_t kListerLendable = 3 << 20;
// Directories are read ahead from this many levels of the path at most.
constexpr size_t kScanLevels = 64;

// What a block waiting to be written counts against the bound: its bytes
// in memory, or for one in a scratch file (which holds a descriptor) as
// much as the most a block keeps in memory; and the names of its
// directory's subdirectories.
uint64_t WaitingBytes(const BlockText& text, const SubdirList& subdirs) {
  return (text.spilled() ? kSpillAt : text.memory().size()) + subdirs.names.bytes();
}

// The most directory descriptors a walk may hold, at most `wanted` (at
// least 2), under the process's descriptor limit, leaving room for the
// standard streams, the listing, scratch files and whatever else the
// process holds. Half the room is left: a read that opens its directory
// again, down from an ancestor, holds one descriptor more than it counts
// while it goes down.
size_t DescriptorBound(size_t wanted) {
  size_t bound = std::max<size_t>(2, wanted);
  struct rlimit rl;
  if (getrlimit(RLIMIT_NOFILE, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY) {
    size_t room = rl.rlim_cur > 12 ? static_cast<size_t>(rl.rlim_cur - 12) : 0;
    bound = std::min(bound, std::max<size_t>(2, room / 2));
  }
  return bound;
}

// The cores this process may run on.
unsigned Cores() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(CPU_COUNT(&set));
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace

// A directory met by the walk and not yet written out with its whole tree.
struct Walk::Node {
  Node* parent = nullptr;
  std::string name;  // in its parent
  ShortName short_name{};
  size_t depth = 0;       // the start is 1
  size_t header_len = 0;  // of its header path
  dev_t dev = 0;     // as first read, to know it again
  ino_t ino = 0;
  int fd = -1;    // held for opening its subdirectories; -1 when not
  int users = 0;  // reads in flight that open from fd
  enum State { kNew, kReading, kRead, kWritten } state = kNew;
  std::unique_ptr<Walk::Read> read;  // kRead: its block, until written
  SubdirList subdirs;
  // subdirs[0 .. made) have nodes; once all have, AddChild empties subdirs
  // and sets made back to 0, so that has_more() is false.
  size_t made = 0;
  // The nodes of those not yet written out with their trees, in order.
  std::list<std::unique_ptr<Node>> children;
  // Could not be opened again: its subdirectories not yet met are left.
  bool broken = false;

  bool has_more() const { return !broken && made < subdirs.size(); }
};

// A directory's read, with what the owner keeps of it.
struct Walk::Read : DirectoryRead {
  using DirectoryRead::DirectoryRead;
  Node* node = nullptr;
  Node* anchor_node = nullptr;  // holds `anchor`
  uint64_t counted = 0;  // what it counts against the bound while it waits
};

Walk::Walk(const DirOptions& options, std::string pattern, std::string volume, FileWriter& out,
           ErrorLog& log, std::ostream& err)
    : options_(options),
      pattern_(std::move(pattern)),
      volume_(std::move(volume)),
      out_(out),
      log_(log),
      err_(err),
      spill_at_(options.hand_out_every_step ? 0 : kSpillAt),
      descriptor_bound_(DescriptorBound(options.max_open_dirs)),
      reader_(pattern_, options.recursive, out, workers_),
      workers_(options.hand_out_every_step) {}

Walk::~Walk() { Drain(); }

// Drops the reads not yet begun, waits for those in flight and drops them,
// then every node left, closing what they hold.
void Walk::Drain() {
  const auto drop = [this](Workers::Job* job) {
    --in_flight_;
    delete static_cast<Read*>(job);
  };
  for (Workers::Job* job : workers_.TakeQueued()) drop(job);
  while (in_flight_ > 0)
    for (Workers::Job* job : workers_.TakeFinished()) drop(job);
  // No read is left to open from them.
  for (Node* node : held_) close(std::exchange(node->fd, -1));
  held_.clear();
  while (!path_.empty()) Pop();
}

void Walk::Run(int fd, const struct stat& self, const std::string& header, bool at_root) {
  at_root_ = at_root;
  start_header_ = header;
  // Directories read at once, and the threads that start reading them:
  // many of each across a network (or in user space), where each request
  // waits a round trip; on a local disk see kLocalInFlight; one on a single
  // core, where threads only take turns. A number chosen (for measuring,
  // also in the environment) starts a thread for each.
  unsigned in_flight = options_.in_flight;
  if (const char* chosen = getenv("TABULON_IN_FLIGHT"); chosen && in_flight == 0)
    in_flight = static_cast<unsigned>(std::clamp(atoi(chosen), 1, 256));
  const unsigned cores = Cores();
  first_threads_ = in_flight;
  if (in_flight == 0 && IsNetworkFileSystem(fd)) {
    in_flight = first_threads_ = kNetworkInFlight;
  } else if (in_flight == 0) {
    in_flight = cores >= 2 ? std::max(kLocalInFlight, kLocalInFlightPerCore * cores) : 1;
    first_threads_ = std::min(in_flight, cores - cores / 3);
  }
  // A caller that watches the walk sees each directory read only once the
  // one before is written.
  if (options_.after_directory) in_flight = 1;
  const unsigned most = static_cast<unsigned>(
      std::min<size_t>(in_flight, std::max<size_t>(1, descriptor_bound_ - 1)));
  // Every step starts on two threads and adds one for each read, as though
  // each had waited.
  first_threads_ = std::min(options_.hand_out_every_step ? 2 : first_threads_, most);
  // The start is read on this thread; the workers start once it has
  // subdirectories to read, or its own stat calls are worth sharing.
  if (most > 1) workers_.Allow(first_threads_);
  most_in_flight_ = most;
  // The listers' runs share kListerBytes, so that many large directories
  // read at once cost no more memory together; every step sorts any
  // directory of more than a few names in runs.
  const size_t run_bytes =
      options_.hand_out_every_step
          ? 256
          : std::clamp<size_t>(kListerBytes / most, 256 << 10, Lister::kRunBytes);
  // With workers, the owner has a lister of its own, the last.
  owner_lister_ = most > 1 ? most : 0;
  reader_.MakeListers(owner_lister_ + 1, run_bytes,
                      options_.hand_out_every_step ? 0 : kListerLendable);

  top_ = std::make_unique<Node>();
  top_->state = Node::kWritten;
  auto start = std::make_unique<Node>();
  start->parent = top_.get();
  start->depth = 1;
  start->header_len = header.size();
  start->dev = self.st_dev;
  start->ino = self.st_ino;
  Keep(*start, fd);
  top_->children.push_back(std::move(start));
  path_.push_back(top_.get());

  while (Turn()) {
  }
  Drain();
  Finish();
  report_.workers = workers_.threads();
  report_.handed_out = workers_.jobs_run();
  report_.pieces_shared = workers_.pieces_shared();
  report_.sorted_in_runs = reader_.sorted_in_runs();
  if (options_.report) *options_.report = report_;
}

// One turn of the owner: writes what is next, hands out what may be read,
// and takes in what was read. False once the walk is over.
bool Walk::Turn() {
  for (;;) {
    Node* next = NextToWrite();
    if (!next) return false;
    if (next->state == Node::kRead) {
      Write(*next);
      if (stopped_) return false;
      continue;
    }
    // Refused only while a read in flight holds a descriptor (MakeRoom can
    // close any held but the start's, and the bound is at least 2), so
    // that waiting below for a read to end always ends. Were that ever
    // wrong, the walk fails here rather than waiting for good.
    if (next->state != Node::kNew) break;
    // With nothing else to read, the next directory is read on this
    // thread: a worker would only make it wait twice as long for it.
    const bool may_read_here =
        in_flight_ == 0 && workers_.threads() > 0 && !options_.hand_out_every_step;
    Node* ahead = may_read_here ? FindReady() : nullptr;
    const bool alone = may_read_here && !ahead;
    if (!HandOut(*next, true, alone) && in_flight_ == 0) {
      log_.Fail(kExitFailed, "Cannot open " + HeaderOf(*next) + ": no descriptor left");
      return false;
    }
    if (ahead) HandOut(*ahead, false);
    break;
  }
  // A read that had to wait adds a thread, up to one per read in flight.
  if (workers_.threads() > 0) {
    const uint64_t waited =
        options_.hand_out_every_step ? workers_.jobs_run() : workers_.jobs_waited();
    workers_.Grow(
        static_cast<unsigned>(std::min<uint64_t>(most_in_flight_, first_threads_ + waited)));
  }
  // Until the workers run, a read handed out is read here, one at a time.
  const size_t in_flight_limit = workers_.threads() > 0 ? most_in_flight_ : 1;
  const size_t most_waiting = options_.hand_out_every_step ? 1 : kMostWaiting;
  while (in_flight_ < in_flight_limit && waiting_ < most_waiting &&
         waiting_bytes_ < kMostWaitingBytes) {
    Node* ready = FindReady();
    if (!ready || !HandOut(*ready, false)) break;
  }
  for (Workers::Job* job : workers_.TakeFinished(true)) TakeIn(static_cast<Read*>(job));
  return true;
}

// The next directory to write, made a node when it is not one yet; null
// once every directory is written. Drops the directories written with
// their whole trees on the way.
Walk::Node* Walk::NextToWrite() {
  while (!path_.empty()) {
    Node* top = path_.back();
    if (!top->children.empty()) return top->children.front().get();
    if (top->has_more()) return AddChild(*top);
    Pop();
  }
  return nullptr;
}

// Drops the last directory of the path, whose tree is written (or, from
// Drain, given up).
void Walk::Pop() {
  Node* top = path_.back();
  path_.pop_back();
  Release(*top);
  if (!path_.empty()) path_.back()->children.pop_front();
}

Walk::Node* Walk::AddChild(Node& parent) {
  const size_t k = parent.made++;
  auto child = std::make_unique<Node>();
  child->parent = &parent;
  child->name = std::string(parent.subdirs.names[k]);
  child->short_name = parent.subdirs.short_names[k];
  child->depth = parent.depth + 1;
  child->header_len =
      (parent.depth == 1 && at_root_ ? 0 : 1) + parent.header_len + child->short_name.size;
  if (parent.made == parent.subdirs.size()) {
    parent.subdirs = SubdirList();
    parent.made = 0;
  }
  Node* added = child.get();
  parent.children.push_back(std::move(child));
  return added;
}

// The first directory, in the order of writing, that may be read now: in
// the trees of the directories read and not yet written first, then the
// next subdirectory of each directory on the path, deepest first. Looks
// kScanLevels up the path at most, so that a deep path costs no more than
// a shallow one.
Walk::Node* Walk::FindReady() {
  using Child = std::list<std::unique_ptr<Node>>::iterator;
  std::vector<std::pair<Node*, Child>> stack;
  const size_t top = path_.size() > kScanLevels ? path_.size() - kScanLevels : 0;
  for (size_t level = path_.size(); level-- > top;) {
    Node* on_path = path_[level];
    for (auto& child : on_path->children) {
      if (child->state != Node::kRead) continue;
      stack.assign(1, {child.get(), child->children.begin()});
      while (!stack.empty()) {
        auto& [node, next] = stack.back();
        if (next != node->children.end()) {
          Node* below = (next++)->get();
          if (below->state == Node::kRead) stack.push_back({below, below->children.begin()});
          continue;
        }
        if (node->has_more()) return AddChild(*node);
        stack.pop_back();
      }
    }
    if (on_path->has_more()) return AddChild(*on_path);
  }
  return nullptr;
}

bool Walk::HandOut(Node& node, bool is_next, bool here) {
  if (!MakeRoom()) return false;
  auto read = std::make_unique<Read>(&reader_, spill_at_, reader_.scratch_maker());
  read->node = &node;
  read->handed_as_next = is_next;
  read->header = HeaderOf(node);
  Node* anchor = &node;
  if (node.depth > 1) {
    // From the nearest open ancestor (the start always holds its own).
    for (anchor = node.parent; anchor->fd < 0; anchor = anchor->parent)
      read->hops.push_back({anchor->name, anchor->dev, anchor->ino, anchor->header_len});
    std::reverse(read->hops.begin(), read->hops.end());
    read->name = node.name;
  }
  read->anchor_node = anchor;
  read->anchor = read->anchor_node->fd;
  ++read->anchor_node->users;
  read->at_root = at_root_ && node.depth == 1;
  node.state = Node::kReading;
  ++in_flight_;
  report_.most_in_flight =
      std::max<unsigned>(report_.most_in_flight, static_cast<unsigned>(in_flight_));
  if (here)
    workers_.RunHere(read.release(), owner_lister_);
  else
    workers_.Hand(read.release(), is_next);
  return true;
}

// Closes descriptors until one more may be opened: those whose
// neighbours on the path are closest together, so that what stays open is
// spread along it. False when none can be closed now.
bool Walk::MakeRoom() {
  while (held_.size() + in_flight_ + 1 > descriptor_bound_) {
    std::vector<Node*> by_depth = held_;
    std::sort(by_depth.begin(), by_depth.end(),
              [](const Node* a, const Node* b) { return a->depth < b->depth; });
    Node* victim = nullptr;
    size_t best = SIZE_MAX;
    for (size_t i = 1; i < by_depth.size(); ++i) {
      Node* n = by_depth[i];
      if (n->users > 0) continue;
      const size_t above = by_depth[i - 1]->depth;
      const size_t below =
          i + 1 < by_depth.size() ? by_depth[i + 1]->depth : n->depth + descriptor_bound_;
      if (below - above < best) {
        best = below - above;
        victim = n;
      }
    }
    if (!victim) return false;
    Release(*victim);
  }
  return true;
}

void Walk::Keep(Node& node, int fd) {
  node.fd = fd;
  held_.push_back(&node);
}

void Walk::Release(Node& node) {
  if (node.fd < 0) return;
  close(node.fd);
  node.fd = -1;
  held_.erase(std::find(held_.begin(), held_.end(), &node));
}

// Closes the descriptor of a directory that nothing will open from again:
// no read uses it, and every subdirectory has a node and has been read (a
// node made but not handed out, or to be read again, opens from it).
void Walk::ReleaseIfDone(Node& node) {
  if (node.users > 0 || node.has_more() || node.depth == 1) return;
  for (const auto& child : node.children)
    if (child->state == Node::kNew) return;
  Release(node);
}

// Takes in a read that a worker finished.
void Walk::TakeIn(Read* read_ptr) {
  std::unique_ptr<Read> read(read_ptr);
  --in_flight_;
  Node& node = *read->node;
  --read->anchor_node->users;
  if (read->outcome == Read::kAgain) {
    // With nothing else being read and no descriptor but the start's held,
    // no descriptor can be freed for the next directory: it fails.
    const bool stuck =
        !read->no_room.empty() && read->handed_as_next && in_flight_ == 0 && held_.size() <= 1;
    if (!stuck) {
      // Read again when it is the next to write, with a descriptor fewer held.
      if (!read->no_room.empty())
        descriptor_bound_ = std::max<size_t>(2, held_.size() + in_flight_);
      node.state = Node::kNew;
      ReleaseIfDone(*read->anchor_node);
      return;
    }
    ErrorLog log(&read->block.failures);
    log.Fail(kExitFailed, read->no_room);
    read->block.status = log.status();
    read->outcome = Read::kFailed;
  }
  ReleaseIfDone(*read->anchor_node);
  if (read->outcome == Read::kLost) {
    Node* lost = node.parent;
    while (lost->depth > read->anchor_node->depth + 1 + read->lost_hop) lost = lost->parent;
    lost->broken = true;
  }
  node.state = Node::kRead;
  node.dev = read->dev;
  node.ino = read->ino;
  node.subdirs = std::move(read->subdirs);
  if (node.depth == 1 && node.subdirs.size() > 0) workers_.Start();
  if (read->fd >= 0) Keep(node, std::exchange(read->fd, -1));
  ReleaseIfDone(node);
  ++waiting_;
  read->counted = WaitingBytes(read->block.text, node.subdirs);
  waiting_bytes_ += read->counted;
  node.read = std::move(read);
}

// Writes the block of `node`, the next to write.
void Walk::Write(Node& node) {
  Read& read = *node.read;
  DirectoryBlock& block = read.block;
  --waiting_;
  waiting_bytes_ -= read.counted;
  if (block.matched && volume_to_come_) {
    out_.WriteLine(volume_);
    out_.WriteLine(" Volume Serial Number is 1A2B-3C4D");
    volume_to_come_ = false;
  }
  if (!block.text.status().ok()) {
    out_.Fail(block.text.status());
  } else if (block.text.spilled()) {
    ++report_.spilled;
    out_.WriteFrom(block.text.scratch(), 0, block.text.size());
  } else {
    out_.Write(block.text.memory());
  }
  err_ << block.failures;
  log_.AddStatus(block.status);
  matched_any_ = matched_any_ || block.matched;
  files_ += block.files;
  bytes_ += block.bytes;
  const bool opened = read.outcome == Read::kOpened;
  path_header_ = std::move(read.header);
  node.read.reset();
  if (opened && options_.after_directory) options_.after_directory(path_header_);
  node.state = Node::kWritten;
  path_.push_back(&node);
  if (!out_.status().ok()) stopped_ = true;
}

void Walk::Finish() {
  if (!matched_any_) {
    out_.WriteLine("File not found");
    log_.Say("File not found");
    return;
  }
  if (options_.recursive) {
    out_.WriteLine("");
    out_.WriteLine("     Total Files Listed:");
    out_.WriteLine(SummaryLine(files_, bytes_));
  }
}

// The header path of `node`: that of its nearest written ancestor, which
// is on the path and so a prefix of the last header written, then the
// names below it.
std::string Walk::HeaderOf(const Node& node) const {
  std::vector<const Node*> below;
  const Node* n = &node;
  for (; n->state != Node::kWritten; n = n->parent) below.push_back(n);
  std::string header = path_header_.substr(0, n->header_len);
  for (size_t i = below.size(); i-- > 0;) {
    if (below[i]->depth == 1) {
      header = start_header_;
      continue;
    }
    if (header.back() != '\\') header.push_back('\\');
    header.append(below[i]->short_name.view());
  }
  return header;
}

}  // namespace tabulon
