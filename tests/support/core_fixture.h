#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "exec/exec_context.h"
#include "platform/status.h"
#include "support/recording_view.h"
#include "support/temp_prefix.h"

namespace tabulon::testing {

// What one inventory run is asked to do, beyond the directory. Every member
// has a default initializer, so that a designated initializer names only what
// a test changes (and -Wextra does not warn about the others).
struct InventoryRequest {
  std::string app_file{};                       // App_File_Name; "" for no Custom App
  std::string program_dir = "c:\\Tabulon App";  // DOS path the reports go to
  std::function<void()> idle{};                 // called while the run waits; may be empty
  // Called while the run waits, with what it has shown so far; may be empty.
  std::function<void(const RecordingView&)> watch{};
};

// What one inventory run showed and left behind.
struct InventoryOutcome {
  Status status;                     // InventoryRun's result
  RecordingView view;                // what it showed, in order
  std::vector<std::string> batches;  // the batch file at each command it ran
  // The reports in c:\Tabulon App afterwards (whatever `program_dir` was);
  // empty when missing.
  std::string text, html;
};

// The set-up of a test of the program's logic: a temporary prefix, a runner
// over its drives that records every command and runs it with the built
// interpreter, the context the program's procedures work through, and the
// shared record reset to its start. Not copyable: `exec` refers to the
// prefix's drives and to the runner.
//
// A test table that needs a fresh prefix for each case makes one
// CoreFixture per case; a whole test takes CoreTest as its fixture
// (`using Suite = CoreTest;` keeps the suite's name for TEST_F).
struct CoreFixture {
  CoreFixture();
  CoreFixture(const CoreFixture&) = delete;
  CoreFixture& operator=(const CoreFixture&) = delete;

  // Empties the runner's record of commands and batches and resets the
  // shared record: the state of a fresh fixture, on the same prefix. For a
  // table whose cases share one prefix.
  void ResetRecords();

  // Takes an inventory of DOS directory `dir` as Directory Selection hands
  // it over: ResetRecords(), `dir` as Chosen_Path and Inventory_Dir, then
  // InventoryRun through `exec`. The runner's record then holds this run's
  // commands only; `request.idle` is called while the interpreter runs or the
  // run waits for the lock, and dropped afterwards.
  InventoryOutcome Inventory(const std::string& dir, const InventoryRequest& request = {});

  TempPrefix prefix;
  RecordingRunner runner{prefix.drives(), true};
  ExecContext exec{prefix.drives(), runner};
};

// CoreFixture as a GoogleTest fixture.
class CoreTest : public ::testing::Test, public CoreFixture {};

}  // namespace tabulon::testing
