#include "interpreter/parallel_walk.h"

#include <fcntl.h>
#include <unistd.h>

#include <system_error>
#include <thread>
#include <utility>

namespace tabulon {

// A part of the tree: the start's, or a subtree given away.
struct ParallelWalk::Chunk {
  bool root = false;
  SplitTree split;                 // what to walk, for a part given away
  std::list<Chunk>::iterator self;
  Chunk* next = nullptr;           // the part after it in the output; under mutex_
  bool done = false;               // under mutex_
  std::atomic<bool> head{false};   // due next in the output; set once, under mutex_
  // Belong to the thread that walks the part:
  bool direct = false;             // writes straight to the output
  Worker* writer = nullptr;         // whose scratch file holds what it
  uint64_t begin = 0, end = 0;     // wrote elsewhere, at these offsets
  Status scratch_status;           // the scratch file's failure, if any
  bool volume_due_after = true;    // whether the volume lines are still to come
  // While it is walked: its failures, held until it writes straight.
  struct Failures {
    std::ostringstream lines;
    ErrorLog log{lines};
  };
  std::unique_ptr<Failures> failures;
  // Once done: the failures it held, and their exit status.
  std::string told;
  int status = 0;
};

// A thread, with its own lister and scratch file.
struct ParallelWalk::Worker {
  Lister* lister = nullptr;
  std::unique_ptr<Lister> own;
  int scratch_fd = -1;
  FileWriter scratch;
  // Parts whose output in the scratch file is not yet copied in place.
  std::atomic<int> uncopied{0};
  std::thread thread;
};

// The hooks of one walk, which may run through several parts.
class ParallelWalk::Hooks : public WalkHooks {
 public:
  Hooks(ParallelWalk& walk, Worker& worker, Chunk* chunk)
      : worker(worker), chunk(chunk), walk_(walk) {}
  bool Between(TreeWalk& tree) override { return walk_.Between(*this, tree); }
  void AfterDirectory(const std::string&) override {}
  void Cut(TreeWalk& tree, size_t level) override { walk_.Cut(*this, tree, level); }

  // What the walk gave away at one of its levels since it was last there.
  struct Given {
    bool any = false;
    // The part that comes after all of it, and after the rest of the walk
    // at that level and below.
    Chunk* before = nullptr;
  };

  Worker& worker;
  Chunk* chunk;  // the walk's part now
  std::vector<Given> given;  // per level

 private:
  ParallelWalk& walk_;
};

namespace {

// At most this many parts wait to be written out at once (each with its
// marker); past it, threads wait rather than take more, so that memory
// stays bounded however far they run ahead.
constexpr size_t kMostParts = 256;
// At most about this much output waits in one thread's scratch file; past
// it, the thread waits until its part is due, so that the run needs that
// much room beside the listing at most.
constexpr uint64_t kMostScratchBytes = 32 << 20;

// Gives back the disk space of the whole blocks of a part of a scratch file
// that was copied.
void Forget(int fd, uint64_t begin, uint64_t end) {
  constexpr uint64_t kBlock = 4096;
  begin = (begin + kBlock - 1) / kBlock * kBlock;
  end = end / kBlock * kBlock;
  if (end > begin)
    fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, static_cast<off_t>(begin),
              static_cast<off_t>(end - begin));
}

}  // namespace

ParallelWalk::ParallelWalk(Lister& lister, std::function<std::unique_ptr<Lister>()> make_lister,
                           FileWriter& out, ErrorLog& log, std::ostream& err, size_t bound,
                           unsigned threads)
    : lister_(lister),
      make_lister_(std::move(make_lister)),
      out_(out),
      log_(log),
      err_(err),
      bound_(bound),
      threads_(threads) {}

ParallelWalk::~ParallelWalk() = default;

bool ParallelWalk::Run(int fd, const struct stat& self, const std::string& header, bool at_root) {
  std::vector<std::unique_ptr<Worker>> workers;
  for (unsigned t = 0; t < threads_; ++t) {
    const int scratch = out_.OpenScratch();
    if (scratch < 0) break;
    auto worker = std::make_unique<Worker>();
    worker->scratch_fd = scratch;
    worker->scratch.Attach(scratch, out_.name());
    if (t == 0) {
      worker->lister = &lister_;
    } else {
      worker->own = make_lister_();
      worker->lister = worker->own.get();
    }
    workers.push_back(std::move(worker));
  }
  auto close_scratch = [&] {
    for (auto& worker : workers) {
      worker->scratch.Close();
      close(worker->scratch_fd);
    }
  };
  if (workers.size() < 2) {
    close_scratch();
    return false;
  }

  start_fd_ = fd;
  start_st_ = self;
  start_header_ = header;
  at_root_ = at_root;
  Chunk& root = chunks_.emplace_back();
  root.self = std::prev(chunks_.end());
  root.root = true;
  root.head.store(true);
  unfinished_ = 1;
  Mark(&root);

  for (size_t t = 1; t < workers.size(); ++t) {
    Worker* worker = workers[t].get();
    try {
      worker->thread = std::thread([this, worker] { Work(*worker, nullptr); });
    } catch (const std::system_error&) {
      break;  // fewer threads; the others do the rest
    }
  }
  Work(*workers[0], &root);
  for (auto& worker : workers)
    if (worker->thread.joinable()) worker->thread.join();
  for (size_t t = 1; t < workers.size(); ++t) lister_.AddTotalsOf(*workers[t]->own);
  close_scratch();
  lister_.SetSinks(out_, log_, volume_due_);
  return true;
}

void ParallelWalk::Work(Worker& worker, Chunk* first) {
  Chunk* chunk = first;
  for (;;) {
    if (!chunk) {
      std::unique_lock<std::mutex> lock(mutex_);
      idle_.fetch_add(1);
      changed_.wait(lock, [&] { return !waiting_.empty() || unfinished_ == 0; });
      idle_.fetch_sub(1);
      if (waiting_.empty()) return;
      chunk = waiting_.front();
      waiting_.erase(waiting_.begin());
    }
    Finish(worker, Walk(worker, chunk));
    chunk = nullptr;
  }
}

void ParallelWalk::Start(Worker& worker, Chunk* chunk) {
  // Nothing in the scratch file is still to be copied: start it afresh.
  if (worker.uncopied.load(std::memory_order_acquire) == 0 && worker.scratch.written() > 0)
    worker.scratch.Rewind();
  worker.uncopied.fetch_add(1, std::memory_order_relaxed);
  chunk->writer = &worker;
  chunk->begin = worker.scratch.written();
  chunk->failures = std::make_unique<Chunk::Failures>();
  worker.lister->SetSinks(worker.scratch, chunk->failures->log, false);
  if (chunk->head.load(std::memory_order_acquire)) GoDirect(worker, chunk);
}

ParallelWalk::Chunk* ParallelWalk::Walk(Worker& worker, Chunk* chunk) {
  Start(worker, chunk);
  if (stop_.load()) {
    if (chunk->root) close(start_fd_);
    if (chunk->split.fd >= 0) close(chunk->split.fd);
    return chunk;
  }
  Hooks hooks(*this, worker, chunk);
  {
    TreeWalk walk(*worker.lister, chunk->failures->log, true, bound_, &hooks);
    if (chunk->root)
      walk.Run(start_fd_, start_st_, start_header_, at_root_);
    else
      walk.RunSplit(std::move(chunk->split));
  }
  return hooks.chunk;
}

void ParallelWalk::Mark(Chunk* part) {
  Chunk& end = chunks_.emplace_back();
  end.self = std::prev(chunks_.end());
  end.done = true;
  end.next = part->next;
  part->next = &end;
}

void ParallelWalk::InsertBefore(Chunk* from, Chunk* before, Chunk* part) {
  Chunk* after = from;
  while (after->next != before) after = after->next;
  part->next = before;
  after->next = part;
}

bool ParallelWalk::Between(Hooks& hooks, TreeWalk& walk) {
  if (stop_.load(std::memory_order_relaxed)) return false;
  if (idle_.load(std::memory_order_relaxed) > 0) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (idle_.load() > waiting_.size() && chunks_.size() < 2 * kMostParts) {
      Chunk& part = chunks_.emplace_back();
      if (walk.Split(&part.split)) {
        // It comes after all that was given away at its level before (and
        // whatever those parts gave away in turn), and before what was
        // given away at shallower ones.
        const size_t level = part.split.level;
        if (hooks.given.size() <= level) hooks.given.resize(level + 1);
        Hooks::Given& given = hooks.given[level];
        if (!given.any) given.before = hooks.chunk->next;
        given.any = true;
        part.self = std::prev(chunks_.end());
        InsertBefore(hooks.chunk, given.before, &part);
        Mark(&part);
        waiting_.push_back(&part);
        ++unfinished_;
        changed_.notify_one();
      } else {
        chunks_.pop_back();
      }
    }
  }
  Chunk* chunk = hooks.chunk;
  if (!chunk->direct && hooks.worker.scratch.written() > kMostScratchBytes) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return chunk->head.load() || stop_.load(); });
  }
  if (!chunk->direct && chunk->head.load(std::memory_order_acquire))
    GoDirect(hooks.worker, chunk);
  if (chunk->direct && !out_.status().ok()) {
    stop_.store(true);
    return false;
  }
  return true;
}

void ParallelWalk::Cut(Hooks& hooks, TreeWalk& walk, size_t level) {
  if (level >= hooks.given.size() || !hooks.given[level].any) return;
  Hooks::Given& given = hooks.given[level];
  given.any = false;
  Chunk* rest = nullptr;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    Chunk& part = chunks_.emplace_back();
    part.self = std::prev(chunks_.end());
    InsertBefore(hooks.chunk, given.before, &part);
    ++unfinished_;
    rest = &part;
  }
  Finish(hooks.worker, hooks.chunk);
  Start(hooks.worker, rest);
  hooks.chunk = rest;
  walk.SetLog(rest->failures->log);
}

void ParallelWalk::GoDirect(Worker& worker, Chunk* chunk) {
  worker.scratch.Flush();
  Chunk::Failures& failures = *chunk->failures;
  if (!out_.status().ok()) {
    // The run failed before this part: a walk on one thread would not have
    // come to it.
    failures.lines.str("");
    failures.log = ErrorLog(failures.lines);
  }
  CopyInPlace(chunk, worker.scratch.written(), worker.scratch.status());
  err_ << failures.lines.str();
  failures.lines.str("");
  failures.log.SetStream(err_);
  chunk->direct = true;
  worker.lister->SetSinks(out_, failures.log, volume_due_);
}

void ParallelWalk::Finish(Worker& worker, Chunk* chunk) {
  if (chunk->direct) {
    chunk->volume_due_after = worker.lister->volume_due();
  } else {
    worker.scratch.Flush();
    chunk->end = worker.scratch.written();
    chunk->scratch_status = worker.scratch.status();
    chunk->told = chunk->failures->lines.str();
  }
  chunk->status = chunk->failures->log.status();
  chunk->failures.reset();
  std::unique_lock<std::mutex> lock(mutex_);
  chunk->done = true;
  --unfinished_;
  if (chunk->head.load()) {
    Chunk* due = chunk;
    while (due && due->done) {
      lock.unlock();
      Publish(due);
      lock.lock();
      Chunk* next = due->next;
      chunks_.erase(due->self);
      due = next;
    }
    if (due) due->head.store(true, std::memory_order_release);
    changed_.notify_all();  // for a thread that waits for its part to be due
  } else if (unfinished_ == 0) {
    changed_.notify_all();
  }
}

void ParallelWalk::CopyInPlace(Chunk* chunk, uint64_t end, const Status& scratch_status) {
  if (chunk->writer == nullptr) return;  // a marker
  // A scratch file that failed holds less than was written to it: its
  // failure is the output's.
  if (!scratch_status.ok()) out_.Fail(scratch_status);
  if (end > chunk->begin && out_.status().ok()) {
    if (volume_due_) lister_.WriteVolume(out_);
    volume_due_ = false;
    const int scratch = chunk->writer->scratch_fd;
    out_.WriteFrom(scratch, chunk->begin, end - chunk->begin);
    Forget(scratch, chunk->begin, end);
  }
  chunk->writer->uncopied.fetch_sub(1, std::memory_order_release);
  chunk->writer = nullptr;
}

void ParallelWalk::Publish(Chunk* chunk) {
  if (chunk->direct) {
    volume_due_ = chunk->volume_due_after;
  } else {
    // After a failure of the run, a walk on one thread would not have come
    // to this part: what it found is not told.
    const bool told = out_.status().ok();
    CopyInPlace(chunk, chunk->end, chunk->scratch_status);
    if (!told) return;
    err_ << chunk->told;
  }
  log_.AddStatus(chunk->status);
  if (!out_.status().ok()) stop_.store(true);
}

}  // namespace tabulon
