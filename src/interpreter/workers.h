#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tabulon {

// The threads that do a walk's reading: each takes a job (one directory)
// from the owner and puts it back on the finished list once done. A worker
// whose directory's stat calls turn out slow (each a round trip to a file
// server, or a large directory) shares the rest of them with the others, in
// pieces that any worker takes before a new job. With no threads, a job
// runs on the owner's thread when it is handed over; threads start when
// first needed (Allow), and the owner may start more as the walk goes (see
// jobs_waited).
//
// Who owns what across the threads is the ownership rule in walk.h. Here:
// every field below `mutex_` is guarded by it. Waiting: idle workers on
// `work_`, the owner on `finished_cv_`, a worker waiting for the pieces of
// its own directory on that directory's own condition; so each wake-up
// reaches a thread that can act on it. Whoever hands work out wakes one
// idle worker at most, and each worker that takes work wakes the next while
// more is left: a wake-up costs more than reading a small directory from
// the cache, and the owner, who hands out every directory, would otherwise
// spend its time on them.
class Workers {
 public:
  // One piece of work; Run is called once, on a worker's thread (or the
  // owner's, with no threads), with that worker's number (0 .. most-1).
  class Job {
   public:
    virtual ~Job() = default;
    virtual void Run(unsigned worker) = 0;
  };

  // No threads yet. With `share_at_once`, ForEach shares every
  // directory's stat calls after the first one, however quick they are.
  explicit Workers(bool share_at_once) : share_at_once_(share_at_once) {}
  // Waits for the workers to end; jobs still queued are never run.
  ~Workers();
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;

  // Owner: starts threads until there are `count` (fewer when the system
  // will not start more; then it is not asked again).
  void Grow(unsigned count);
  // Owner, before any thread has started: lets `count` threads start when
  // first needed, at Start() or at the first ForEach worth sharing, so that
  // a walk of one small directory starts none.
  void Allow(unsigned count) { allowed_ = count; }
  // Owner: starts the threads that Allow let start, if not yet started.
  void Start() { Grow(allowed_); }
  unsigned threads() const { return started_.load(std::memory_order_relaxed); }
  // The jobs so far during which a worker had to wait for a disk: it read
  // blocks from it, as the system counts a thread's block input (a warm
  // cache reads none; a file server across a network is not counted).
  uint64_t jobs_waited() const { return jobs_waited_.load(std::memory_order_relaxed); }

  // Owner: queues `job` (not owned), ahead of all queued with `jump`, or
  // runs it now, as worker 0, when there are no threads; either way it
  // comes back through TakeFinished.
  void Hand(Job* job, bool jump = false);
  // Owner: runs `job` now, on this thread, as worker `worker`; it comes
  // back through TakeFinished.
  void RunHere(Job* job, unsigned worker);
  // Owner: waits until at least one job has finished, then returns all that
  // have, in the order they finished. With `batch`, waits until no more
  // jobs are unfinished than twice the threads, so that the owner wakes
  // once for many jobs while the queue keeps the threads busy. Waits for
  // good unless a job handed out is still to come back.
  std::vector<Job*> TakeFinished(bool batch = false);
  // Owner: takes back the jobs no worker has begun, which are then never
  // run.
  std::vector<Job*> TakeQueued();

  // Worker (or owner with no threads): runs look(i) for each i in 0 ..
  // count-1 once, and returns once all are done. The calls run here alone
  // while they are quick; once they have taken a millisecond, the rest are
  // shared with the other workers in pieces, since a wake-up per piece
  // costs more than a stat call answered from a cache. With `at_once`
  // (calls of the same kind already proved slow enough), all but the first
  // are shared. Whether any were shared.
  bool ForEach(size_t count, const std::function<void(size_t)>& look, bool at_once);
  // The stat pieces other workers have taken so far.
  uint64_t pieces_shared() const { return pieces_shared_.load(std::memory_order_relaxed); }
  // The jobs worker threads have run so far (not those run by Hand).
  uint64_t jobs_run() const { return jobs_run_.load(std::memory_order_relaxed); }

 private:
  // The stat calls of one directory, cut into pieces.
  struct Group {
    const std::function<void(size_t)>* look;
    size_t begin, end;  // the calls begin .. end-1
    size_t piece_size, pieces;
    size_t next = 0;  // the first piece not yet taken
    size_t left;      // pieces not yet done
    std::condition_variable done;
  };

  void Loop(unsigned worker);
  // Whether an idle worker is left that no one has woken yet; if so, counts
  // it woken, for the caller to notify once the lock is let go. Under mutex_.
  bool WakeOne();
  // Whether the owner waiting in TakeFinished can go on; under mutex_.
  bool OwnerMayGoOn() const;
  // Runs `job` as worker `worker`, and counts it when it had to wait.
  void RunJob(Job* job, unsigned worker);
  // Takes the next piece of `group`, which has one left, and drops the
  // group from the list once it has none; under mutex_.
  size_t NextPiece(Group* group);
  // Runs one piece, then counts it done; called and returns under `lock`.
  void RunPiece(std::unique_lock<std::mutex>& lock, Group* group, size_t piece);

  const bool share_at_once_;
  std::vector<std::thread> threads_;  // the owner's
  std::atomic<unsigned> started_{0};
  std::atomic<uint64_t> pieces_shared_{0};
  std::atomic<uint64_t> jobs_run_{0};
  std::atomic<uint64_t> jobs_waited_{0};
  bool grow_refused_ = false;  // the owner's
  unsigned allowed_ = 0;       // set before any thread starts

  std::mutex mutex_;
  std::condition_variable work_;
  std::condition_variable finished_cv_;
  std::deque<Job*> jobs_;
  std::deque<Group*> groups_;  // those with pieces not yet taken
  std::vector<Job*> finished_;
  size_t unfinished_ = 0;  // jobs handed out and not yet finished
  unsigned idle_ = 0;      // workers waiting on work_
  unsigned waking_ = 0;    // of those, notified and not yet awake
  // Whether the owner, in TakeFinished, waits for a batch.
  bool owner_batch_ = false;
  bool stopping_ = false;
};

}  // namespace tabulon
