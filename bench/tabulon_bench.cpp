// Runs one inventory of a DOS directory the way the program does, with the
// window outputs recorded, and prints the time of each phase and the peak
// memory. Usage: tabulon-bench 'c:\tree\'   (prefix from TABULON_PREFIX)
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "exec/exec_cmd.h"
#include "exec/exec_context.h"
#include "exec/scratch_files.h"
#include "platform/drives.h"
#include "platform/prefix.h"
#include "report/inventory_run.h"
#include "report/inventory_view.h"
#include "state/shared_state.h"

namespace {

using Clock = std::chrono::steady_clock;

// Each phase is timed as the gap between two PhaseDone calls, so the printed phases follow one
// another without holes. The last status text is kept only for main to show at the end.
class TimingView : public tabulon::InventoryView {
 public:
  void SetDirectoryBoxes(const std::string&) override {}
  void SetStatus(const std::string& text) override { status = text; }
  void HideNotice() override {}
  void Warn(const std::string& text) override { std::fprintf(stderr, "warning: %s\n", text.c_str()); }
  void PhaseDone(std::string_view phase) override {
    // The clock is read once, before printing, and that same reading becomes the start of the next
    // phase. The cost of the printf therefore falls into the next phase instead of being lost.
    Clock::time_point now = Clock::now();
    std::printf("%-12s %8.3f s\n", std::string(phase).c_str(),
                std::chrono::duration<double>(now - last_).count());
    last_ = now;
  }
  std::string status;

 private:
  // Timing starts when the view is constructed, so the view must be made right before the run, or
  // the setup would be counted in the first phase.
  Clock::time_point last_ = Clock::now();
};

// Linux gives ru_maxrss in KiB. For RUSAGE_CHILDREN it is the peak of the largest child already
// waited for, not a sum over the children. A failed call yields -1.
long PeakKiB(int who) {
  struct rusage ru;
  return getrusage(who, &ru) == 0 ? ru.ru_maxrss : -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s 'c:\\DIR\\'\n", argv[0]);
    return 2;
  }
  tabulon::DriveMap drives(tabulon::DriveMap::DefaultPrefix());
  tabulon::Status s = tabulon::PreparePrefix(drives.prefix());
  if (!s.ok()) {
    std::fprintf(stderr, "%s\n", s.message().c_str());
    return 1;
  }
  const std::string program_dir = tabulon::kProgramDirDos;
  tabulon::ProcessRunner runner(drives);
  tabulon::ExecContext exec{drives, runner};
  // InventoryRun takes no directory argument, so both fields must be set before it is called.
  tabulon::SharedState().Inventory_Dir = argv[1];
  tabulon::SharedState().Chosen_Path = argv[1];
  TimingView view;
  Clock::time_point start = Clock::now();
  s = tabulon::InventoryRun(exec, view, program_dir);
  double total = std::chrono::duration<double>(Clock::now() - start).count();
  if (!s.ok()) {
    std::fprintf(stderr, "inventory failed: %s\n", s.message().c_str());
    return 1;
  }
  std::printf("%-12s %8.3f s\n", "total", total);
  std::printf("peak memory: program %ld KiB, interpreter %ld KiB\n", PeakKiB(RUSAGE_SELF),
              PeakKiB(RUSAGE_CHILDREN));
  std::printf("reports in %s (%s)\n", tabulon::SharedState().Program_Dir.c_str(),
              view.status.c_str());
  return 0;
}
