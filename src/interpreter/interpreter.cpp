#include "interpreter/interpreter.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "interpreter/dir_command.h"
#include "interpreter/listing_format.h"
#include "platform/drives.h"
#include "platform/process.h"
#include "platform/short_names.h"
#include "platform/text_file.h"

namespace tabulon {
namespace {

constexpr int kMaxBatchDepth = 8;

std::vector<std::string> SplitWords(std::string_view text) {
  std::vector<std::string> words;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find(' ', pos);
    if (end == std::string_view::npos) end = text.size();
    if (end > pos) words.emplace_back(text.substr(pos, end - pos));
    pos = end + 1;
  }
  return words;
}

bool EndsWithNoCase(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && EqualNoCase(text.substr(text.size() - tail.size()), tail);
}

}  // namespace

int Interpreter::RunArguments(const std::vector<std::string>& args) {
  if (args.empty() || !EqualNoCase(args[0], "/c")) {
    err_ << "usage: command.com /c COMMAND\n";
    return 1;
  }
  std::string command;
  for (size_t i = 1; i < args.size(); ++i) {
    if (i > 1) command += ' ';
    command += args[i];
  }
  return RunCommand(command);
}

int Interpreter::RunCommand(std::string_view command) {
  std::vector<std::string> words = SplitWords(command);
  if (words.empty()) return 0;
  const std::string verb = LowerAscii(words[0]);
  if (verb == "dir") return Dir(words);
  if (verb == "del" || verb == "erase") return Del(words);
  if (verb == "cd" || verb == "chdir" || verb == "rem") return 0;
  if (EndsWithNoCase(words[0], ".bat")) {
    if (words.size() > 1) err_ << "Parameters after a batch file are ignored\n";
    return RunBatchFile(words[0]);
  }
  return Start(words);
}

int Interpreter::RunBatchFile(std::string_view dos_path) {
  if (batch_depth_ >= kMaxBatchDepth) {
    err_ << "Batch files nested too deeply: " << PrintableName(dos_path) << "\n";
    return 1;
  }
  LineReader reader;
  Status s = reader.OpenDos(drives_, dos_path);
  if (!s.ok()) {
    err_ << "Batch file missing: " << PrintableName(s.message()) << "\n";
    return 1;
  }
  ++batch_depth_;
  int result = 0;
  std::string line;
  while (reader.Next(&line))
    if (RunCommand(line) != 0) result = 1;
  --batch_depth_;
  if (!reader.status().ok()) {
    err_ << PrintableName(reader.status().message()) << "\n";
    result = 1;
  }
  return result;
}

int Interpreter::Dir(const std::vector<std::string>& words) {
  std::string pattern, target;
  bool recursive = false;
  for (size_t i = 1; i < words.size(); ++i) {
    const std::string& w = words[i];
    if (w == ">") {
      if (i + 1 >= words.size() || !target.empty()) {
        err_ << "Syntax error\n";
        return 1;
      }
      target = words[++i];
    } else if (w[0] == '>' && target.empty()) {
      target = w.substr(1);
    } else if (EqualNoCase(w, "/s")) {
      recursive = true;
    } else if (w[0] == '/') {
      err_ << "Invalid switch - " << PrintableName(w) << "\n";
      return 1;
    } else if (pattern.empty()) {
      pattern = w;
    } else {
      err_ << "Too many parameters - " << PrintableName(w) << "\n";
      return 1;
    }
  }
  if (pattern.empty()) {
    err_ << "Required parameter missing\n";
    return 1;
  }
  FileWriter out;
  if (target.empty()) {
    out.Attach(STDOUT_FILENO, "standard output");
  } else {
    Status s = out.CreateDos(drives_, target);
    if (!s.ok()) {
      err_ << PrintableName(s.message()) << "\n";
      return 1;
    }
  }
  Status s = RunDir(drives_, pattern, recursive, out, err_);
  if (!s.ok()) err_ << PrintableName(s.message()) << "\n";
  Status closed = out.Close();
  if (!closed.ok()) err_ << PrintableName(closed.message()) << "\n";
  return s.ok() && closed.ok() ? 0 : 1;
}

int Interpreter::Del(const std::vector<std::string>& words) {
  if (words.size() != 2) {
    err_ << (words.size() < 2 ? "Required parameter missing\n" : "Too many parameters\n");
    return 1;
  }
  Result<std::string> host = drives_.ToHost(words[1]);
  struct stat st;
  if (!host.ok() || lstat(host.value().c_str(), &st) != 0) {
    err_ << "Could Not Find " << PrintableName(words[1]) << "\n";
    return 0;
  }
  if (S_ISDIR(st.st_mode)) {
    err_ << "Access denied - " << PrintableName(words[1]) << "\n";
    return 1;
  }
  if (unlink(host.value().c_str()) != 0) {
    err_ << PrintableName(ErrnoMessage("Cannot delete " + words[1])) << "\n";
    return 1;
  }
  return 0;
}

int Interpreter::Start(const std::vector<std::string>& words) {
  Result<std::string> program =
      IsDosPath(words[0]) ? drives_.ToHost(words[0]) : Result<std::string>(Status::Fail("no path"));
  struct stat st;
  if (!program.ok() || stat(program.value().c_str(), &st) != 0 || S_ISDIR(st.st_mode) ||
      access(program.value().c_str(), X_OK) != 0) {
    err_ << "Bad command or file name - " << PrintableName(words[0]) << "\n";
    return 1;
  }
  SpawnRequest request;
  request.program = program.value();
  for (size_t i = 1; i < words.size(); ++i) {
    Result<std::string> arg =
        IsDosPath(words[i]) ? drives_.ToHost(words[i]) : Result<std::string>(Status::Fail(""));
    request.args.push_back(arg.ok() ? arg.value() : words[i]);
  }
  Status s = SpawnDetached(request);
  if (!s.ok()) {
    err_ << "Bad command or file name - " << PrintableName(words[0]) << "\n";
    return 1;
  }
  return 0;
}

}  // namespace tabulon
