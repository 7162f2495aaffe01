/*
 * Runs a command line and returns its exit status. RunCommand splits the line into words and
 * chooses by the first: a built-in command, a batch file, or a program to start. Batch lines come
 * back through RunCommand, so batch files can nest, with batch_depth_ as the shared bound.
 * Messages go to err_, and text taken from the command is shown with its control characters
 * replaced.
 */
#include "interpreter/interpreter.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "interpreter/batch_file.h"
#include "interpreter/dir_command.h"
#include "interpreter/exit_status.h"
#include "interpreter/listing_format.h"
#include "platform/drives.h"
#include "platform/listing_layout.h"
#include "platform/process.h"
#include "platform/text.h"
#include "platform/text_file.h"

namespace tabulon {
namespace {

// Bounds the recursion between RunCommand and RunBatchFile: a batch file that calls itself runs
// eight levels deep, and the ninth call fails.
constexpr int kMaxBatchDepth = 8;

bool EndsWithNoCase(std::string_view text, std::string_view tail) {
  // The length is compared first because the subtraction is unsigned and would wrap for a text
  // shorter than the tail.
  return text.size() >= tail.size() && EqualNoCase(text.substr(text.size() - tail.size()), tail);
}

}  // namespace

int Interpreter::RunArguments(const std::vector<std::string>& args) {
  if (args.empty() || !EqualNoCase(args[0], "/c")) {
    err_ << "usage: command.com /c COMMAND\n";
    return kExitFailed;
  }
  std::string command;
  // The arguments are joined with single spaces and split again by RunCommand. "/c" alone gives an
  // empty command, which counts as done.
  for (size_t i = 1; i < args.size(); ++i) {
    if (i > 1) command += ' ';
    command += args[i];
  }
  return RunCommand(command);
}

int Interpreter::RunCommand(std::string_view command) {
  if (HasControlCharacter(command)) {
    err_ << "Invalid character in command line - " << ShowControlCharacters(command) << "\n";
    return kExitFailed;
  }
  std::vector<std::string> words = SplitWords(command);
  if (words.empty()) return kExitDone;
  const std::string verb = LowerAscii(words[0]);
  if (verb == "dir") return Dir(words);
  if (verb == "del" || verb == "erase") return Del(words);
  // Accepted without doing anything, so that lines with these commands do not fail as unknown
  // programs.
  if (verb == "cd" || verb == "chdir" || verb == "rem") return kExitDone;
  if (EndsWithNoCase(words[0], ".bat")) {
    if (words.size() > 1) err_ << "Parameters after a batch file are ignored\n";
    return RunBatchFile(words[0]);
  }
  return Start(words);
}

int Interpreter::RunBatchFile(std::string_view dos_path) {
  if (batch_depth_ >= kMaxBatchDepth) {
    err_ << "Batch files nested too deeply: " << ShowControlCharacters(dos_path) << "\n";
    return kExitFailed;
  }
  Result<std::string> text = ReadBatchFile(drives_, dos_path);
  if (!text.ok()) {
    err_ << ShowControlCharacters(text.message()) << "\n";
    return kExitFailed;
  }
  ++batch_depth_;
  int result = kExitDone;
  // A failing line does not stop the ones after it; the worst outcome of all lines becomes the
  // result.
  for (std::string_view line : SplitBatchLines(text.value()))
    result = CombineExit(result, RunCommand(line));
  --batch_depth_;
  return result;
}

int Interpreter::Dir(const std::vector<std::string>& words) {
  std::string pattern, target;
  bool recursive = false;
  // Takes the words in any order, with the redirection either as ">" and a name or as one word.
  // "dir C:\*.* /s >OUT.TXT" gives the pattern "C:\*.*", recursive set and the target "OUT.TXT".
  for (size_t i = 1; i < words.size(); ++i) {
    const std::string& w = words[i];
    if (w == ">") {
      if (i + 1 >= words.size() || !target.empty()) {
        err_ << "Syntax error\n";
        return kExitFailed;
      }
      target = words[++i];
    } else if (w[0] == '>' && target.empty()) {
      target = w.substr(1);
    } else if (EqualNoCase(w, "/s")) {
      recursive = true;
    } else if (w[0] == '/') {
      err_ << "Invalid switch - " << ShowControlCharacters(w) << "\n";
      return kExitFailed;
    } else if (pattern.empty()) {
      pattern = w;
    } else {
      err_ << "Too many parameters - " << ShowControlCharacters(w) << "\n";
      return kExitFailed;
    }
  }
  if (pattern.empty()) {
    err_ << "Required parameter missing\n";
    return kExitFailed;
  }
  FileWriter out;
  if (target.empty()) {
    out.Attach(STDOUT_FILENO, "standard output");
  } else {
    // The target is created only after all the words have been accepted, so a mistyped command
    // leaves no file behind.
    Status s = out.CreateDos(drives_, target);
    if (!s.ok()) {
      err_ << ShowControlCharacters(s.message()) << "\n";
      return kExitFailed;
    }
  }
  DirOptions options;
  options.recursive = recursive;
  int result = RunDir(drives_, pattern, options, out, err_);
  // Closing can still report a failure, and it then replaces whatever RunDir returned, since the
  // output may be incomplete.
  Status closed = out.Close();
  if (!closed.ok()) {
    err_ << ShowControlCharacters(closed.message()) << "\n";
    result = kExitFailed;
  }
  return result;
}

int Interpreter::Del(const std::vector<std::string>& words) {
  if (words.size() != 2) {
    err_ << (words.size() < 2 ? "Required parameter missing\n" : "Too many parameters\n");
    return kExitFailed;
  }
  Result<std::string> host = drives_.ToHost(words[1]);
  struct stat st;
  // lstat looks at a symbolic link itself, so a link to a directory is removed as a link and not
  // refused as a directory.
  const int found = host.ok() ? lstat(host.value().c_str(), &st) : -1;
  // errno means something only if lstat ran, so host.ok() is tested first. A file that is not
  // there gets a message but counts as done.
  if (found != 0 && (!host.ok() || errno == ENOENT || errno == ENOTDIR)) {
    err_ << "Could Not Find " << ShowControlCharacters(words[1]) << "\n";
    return kExitDone;
  }
  if (found != 0) {
    // Kept before the message is built, because the string work may change errno.
    const int error = errno;
    err_ << ShowControlCharacters(ErrnoMessage("Cannot delete " + words[1], error)) << "\n";
    return kExitFailed;
  }
  if (S_ISDIR(st.st_mode)) {
    err_ << kAccessDenied << ShowControlCharacters(words[1]) << "\n";
    return kExitFailed;
  }
  if (unlink(host.value().c_str()) != 0) {
    const int error = errno;
    err_ << ShowControlCharacters(ErrnoMessage("Cannot delete " + words[1], error)) << "\n";
    return kExitFailed;
  }
  return kExitDone;
}

int Interpreter::Start(const std::vector<std::string>& words) {
  const std::string shown = ShowControlCharacters(words[0]);
  auto bad = [&](const std::string& reason) {
    err_ << "Bad command or file name - " << shown;
    if (!reason.empty()) err_ << ": " << ShowControlCharacters(reason);
    err_ << "\n";
    return kExitFailed;
  };
  if (!IsDosPath(words[0])) return bad("");
  Result<std::string> program = drives_.ToHost(words[0]);
  if (!program.ok()) return bad(program.status().reason());
  struct stat st;
  if (stat(program.value().c_str(), &st) != 0) return bad(std::strerror(errno));
  // Tested before access, because X_OK on a directory means that it can be searched and would
  // succeed.
  if (S_ISDIR(st.st_mode)) return bad(std::strerror(EISDIR));
  if (access(program.value().c_str(), X_OK) != 0) return bad(std::strerror(errno));
  SpawnRequest request;
  request.program = program.value();
  for (size_t i = 1; i < words.size(); ++i) {
    // DOS paths among the arguments become host paths. Other words, and paths that cannot be
    // converted, are passed on as typed; the empty failure only marks a word as not converted.
    Result<std::string> arg =
        IsDosPath(words[i]) ? drives_.ToHost(words[i]) : Result<std::string>(Status::Fail(""));
    request.args.push_back(arg.ok() ? arg.value() : words[i]);
  }
  // The viewer is waited for so that its failure can be told; any other program runs detached, and
  // only a failure to start it is reported.
  if (IsOwnViewer(st)) return StartOwnViewer(request);
  Status s = SpawnDetached(request);
  if (!s.ok()) return bad(s.reason());
  return kExitDone;
}

bool Interpreter::IsOwnViewer(const struct stat& program) const {
  if (own_viewer_.empty()) return false;
  struct stat viewer;
  // Device and inode are compared instead of paths, so the viewer is recognized through a link or
  // another spelling of its path. If it cannot be looked up, the program is treated as any other.
  return stat(own_viewer_.c_str(), &viewer) == 0 && viewer.st_dev == program.st_dev &&
         viewer.st_ino == program.st_ino;
}

int Interpreter::StartOwnViewer(const SpawnRequest& request) {
  ExitInfo exit;
  Status s = SpawnAndWait(request, nullptr, &exit);
  if (!s.ok()) {
    err_ << ShowControlCharacters(s.message()) << "\n";
    return kExitFailed;
  }
  if (exit.code == 0) return kExitDone;
  // The viewer's own line says why nothing opened; pass it on whole.
  std::string said = exit.error_tail;
  while (!said.empty() && (said.back() == '\n' || said.back() == '\r')) said.pop_back();
  // Keeps the last line only: "warning\nCannot open X\n" has lost its final newline above, and
  // cutting through the remaining one leaves "Cannot open X".
  const size_t last_line = said.rfind('\n');
  if (last_line != std::string::npos) said.erase(0, last_line + 1);
  // A viewer that wrote nothing still gets a line, naming its signal if there was one and its exit
  // status otherwise.
  if (said.empty())
    said = exit.signal ? "The viewer ended with signal " + std::to_string(exit.signal)
                       : "The viewer failed with exit status " + std::to_string(exit.code);
  err_ << ShowControlCharacters(said) << "\n";
  return kExitFailed;
}

}  // namespace tabulon
