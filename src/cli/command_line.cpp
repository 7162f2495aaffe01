/*
 * Turns the arguments into a CommandLine and carries out an inventory without windows. Parsing
 * only records what was typed; paths are interpreted later, in RunInventoryCommand, because
 * DosDirectory needs the drive map of a prepared prefix. The directory then reaches InventoryRun
 * through the shared state, while the output directory is passed as an argument. During the run
 * TerminalView receives the progress and warnings and writes them to the error stream, so the
 * output stream carries nothing but the two report paths.
 */
#include "cli/command_line.h"

#include <chrono>
#include <optional>

#include "exec/exec_cmd.h"
#include "exec/exec_context.h"
#include "exec/scratch_files.h"
#include "platform/drives.h"
#include "platform/prefix.h"
#include "platform/text.h"
#include "report/inventory_run.h"
#include "report/inventory_view.h"
#include "state/shared_state.h"

namespace tabulon {
namespace {

// Shows the run on a terminal: a live count, the warning.
class TerminalView : public InventoryView {
 public:
  TerminalView(std::ostream& err, bool live) : err_(err), live_(live) {}
  ~TerminalView() override { EndCountLine(); }
  void SetDirectoryBoxes(const std::string&) override {}
  void SetStatus(const std::string&) override {}
  void HideNotice() override { EndCountLine(); }
  void Warn(const std::string& text) override {
    EndCountLine();
    std::string shown = text;
    // A bare carriage return would send the cursor back to the start of the line and let the next
    // part overwrite the first, so each one becomes a line feed.
    for (char& c : shown)
      if (c == '\r') c = '\n';
    err_ << "tabulon: warning: " << shown << "\n";
  }
  void ShowProgress(long entries) override {
    if (!live_) return;
    // The leading carriage return redraws the count on the same line. As no newline follows, the
    // flush is what makes it appear at once.
    err_ << "\r" << entries << " entries listed" << std::flush;
    count_shown_ = true;
  }

 private:
  // Clearing the flag lets several callers end the line in turn while only the first writes a
  // newline.
  void EndCountLine() {
    if (count_shown_) err_ << "\n";
    count_shown_ = false;
  }
  std::ostream& err_;
  bool live_;
  bool count_shown_ = false;
};

// The DOS path, with a trailing backslash, of a directory given as a DOS or
// a host path.
Result<std::string> DosDirectory(const DriveMap& drives, const std::string& given) {
  std::string dos;
  if (IsDosPath(given)) {
    dos = given;
  } else {
    const std::optional<std::string> real = RealPath(given);
    // "z:" or "z:docs" is a DOS path without its backslash, unless such a
    // host file really exists.
    const bool drive_relative = given.size() >= 2 && given[1] == ':' && IsAsciiLetter(given[0]);
    if (!real && drive_relative)
      return Status::Fail(given + " is not a full DOS path (a drive letter, a colon and a "
                                  "backslash, such as z:\\home\\)");
    Result<std::string> mapped = drives.ToDos(real ? *real : given);
    if (!mapped.ok()) return mapped.status();
    dos = mapped.value();
  }
  return WithTrailingBackslash(dos);
}

}  // namespace

// Arguments are taken from left to right and the first decisive one wins: "--help --bogus" gives
// the help, "--bogus --help" a usage error. When the output option is repeated, the last value
// counts.
CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  auto usage_error = [&line](std::string why) {
    line.action = CommandLine::Action::kUsageError;
    line.error = std::move(why);
    return line;
  };
  bool options_done = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (!options_done && (a == "-h" || a == "--help")) {
      line.action = CommandLine::Action::kHelp;
      return line;
    }
    if (!options_done && (a == "-V" || a == "--version")) {
      line.action = CommandLine::Action::kVersion;
      return line;
    }
    if (!options_done && (a == "-o" || a == "--output")) {
      if (i + 1 >= args.size()) return usage_error("option " + a + " needs a directory");
      // The next argument is consumed whatever it looks like, so "-o --help" names a directory
      // "--help". An empty value is refused because an empty output stands for the program's
      // directory.
      line.output = args[++i];
      if (line.output.empty())
        return usage_error("option " + a + " needs a directory, not an empty name");
    } else if (!options_done && a.rfind("--output=", 0) == 0) {
      // 9 is the length of "--output=", so "--output=rep" leaves "rep".
      line.output = a.substr(9);
      if (line.output.empty())
        return usage_error("option --output= needs a directory, not an empty name");
    } else if (!options_done && a == "--") {
      // From here on a leading dash is part of a name: "-- -docs" takes the inventory of "-docs".
      options_done = true;
    } else if (!options_done && a.size() > 1 && a[0] == '-') {
      // The size test lets a lone "-" through as a directory name.
      return usage_error("unknown option " + a);
    } else if (a.empty()) {
      // This must come before the next test, which uses an empty line.directory to mean that none
      // was given yet; an empty argument stored there would go unnoticed.
      return usage_error("an empty directory name");
    } else if (line.directory.empty()) {
      line.directory = a;
    } else {
      return usage_error("one directory only (" + a + " is one too many)");
    }
  }
  // With neither a directory nor an output, as for no arguments or a lone "--", the action keeps
  // its default, kWindows.
  if (!line.directory.empty()) {
    line.action = CommandLine::Action::kInventory;
  } else if (!line.output.empty()) {
    return usage_error("--output needs a directory to inventory");
  }
  if (line.action == CommandLine::Action::kInventory && line.directory.empty())
    return usage_error("no directory given");
  return line;
}

std::string UsageLine() { return "usage: tabulon [DIRECTORY [--output DIR]] | --help | --version"; }

std::string HelpText() {
  return UsageLine() +
         "\n\n"
         "Takes an inventory of a directory and all its subdirectories and writes it as\n"
         "two tables, FILE_DAT.txt (tab-separated) and FILE_DAT.html.\n\n"
         "  tabulon                 open the windows\n"
         "  tabulon DIRECTORY       take the inventory without windows and print where\n"
         "                          the two reports are; DIRECTORY is a path such as\n"
         "                          /home/ann/docs or a DOS path such as z:\\home\\ann\\docs\n"
         "  -o, --output DIR        write the reports into DIR instead of the program's\n"
         "                          directory (c:\\Program Files\\Tabulon in the prefix)\n"
         "  -h, --help              show this help\n"
         "  -V, --version           show the version\n\n"
         "The drives live in $TABULON_PREFIX, or ~/.tabulon when it is unset.\n"
         "Exit status: 0 on success, 1 when the inventory failed, 2 for a wrong command line.\n";
}

// Both directories are resolved before the run starts, so a wrong output path fails before
// anything is listed. Every failure goes through `fail`, which flattens carriage returns to blanks
// to keep the reason on one line and supplies exit status 1.
int RunInventoryCommand(const CommandLine& line, std::ostream& out, std::ostream& err, bool live) {
  auto fail = [&err](const std::string& why) {
    std::string shown = why;
    for (char& c : shown)
      if (c == '\r') c = ' ';
    err << "tabulon: The inventory could not be completed: " << shown << "\n";
    return 1;
  };
  DriveMap drives(DriveMap::DefaultPrefix());
  Status s = PreparePrefix(drives.prefix());
  if (!s.ok()) return fail(s.message());
  Result<std::string> dir = DosDirectory(drives, line.directory);
  if (!dir.ok()) return fail(dir.message());
  Result<std::string> output =
      line.output.empty() ? Result<std::string>(std::string(kProgramDirDos))
                          : DosDirectory(drives, line.output);
  if (!output.ok()) return fail(output.message());

  ProcessRunner runner(drives);
  ExecContext exec{drives, runner};
  // A failure here is told by the inventory that writes into that directory.
  RecoverReports(exec, kProgramDirDos);
  Shared_State& st = SharedState();
  st.Chosen_Path = dir.value();
  st.Inventory_Dir = dir.value();
  TerminalView view(err, live);
  s = InventoryRun(exec, view, output.value());
  if (!s.ok()) return fail(s.message());
  // The inventory has succeeded by now, so an output path that cannot be mapped to the host is
  // shown in its DOS form instead of counting as a failure.
  Result<std::string> host = drives.ToHost(output.value());
  std::string where = host.ok() ? host.value() : output.value();
  if (where.back() != '/') where += '/';
  out << where << Text_Report_Name << "\n" << where << Html_Report_Name << "\n";
  return 0;
}

}  // namespace tabulon
