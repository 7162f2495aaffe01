/*
 * Runs one inventory against a freshly reset shared record and gathers the status, what the view
 * showed, the batches and both report files into a single outcome.
 */
#include "support/core_fixture.h"

#include "report/inventory_run.h"
#include "state/shared_state.h"

namespace tabulon::testing {

CoreFixture::CoreFixture() { SharedState().Reset(); }

void CoreFixture::ResetRecords() {
  runner.Clear();
  SharedState().Reset();
}

InventoryOutcome CoreFixture::Inventory(const std::string& dir, const InventoryRequest& request) {
  ResetRecords();
  Shared_State& st = SharedState();
  st.Inventory_Dir = dir;
  st.Chosen_Path = dir;
  st.App_File_Name = request.app_file;
  InventoryOutcome run;
  if (request.idle || request.watch)
    runner.set_idle([&] {
      if (request.idle) request.idle();
      if (request.watch) request.watch(run.view);
    });
  run.status = InventoryRun(exec, run.view, request.program_dir);
  // The callback refers to `request` and `run`, which may both be gone after the return, so it
  // must not stay with the runner.
  runner.set_idle(nullptr);
  run.batches = runner.batches;
  run.text = ReadFile(prefix.c(std::string("Tabulon App/") + Text_Report_Name));
  run.html = ReadFile(prefix.c(std::string("Tabulon App/") + Html_Report_Name));
  return run;
}

}  // namespace tabulon::testing
