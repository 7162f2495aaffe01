#include "listing/compressor.h"

#include <string>
#include <vector>

#include "exec/exec_context.h"
#include "exec/scratch_files.h"
#include "exec/scratch_lock.h"
#include "listing/exact_short_path.h"
#include "listing/folding.h"
#include "platform/directory_lookup.h"
#include "platform/drives.h"
#include "platform/listing_layout.h"
#include "platform/short_names.h"
#include "platform/text.h"
#include "platform/text_file.h"
#include "state/shared_state.h"

namespace tabulon {
namespace {

constexpr long kMaxLookupLines = 1000000;

struct Component {
  std::string given;
  std::string working;
  bool guessed = false;
};

std::vector<Component> Split(const std::string& path) {
  std::vector<Component> parts;
  size_t first = path.find('\\');
  if (first == std::string::npos) return {Component{}};
  size_t pos = first + 1;
  for (;;) {
    size_t end = path.find('\\', pos);
    Component c;
    c.given = path.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    parts.push_back(std::move(c));
    if (end == std::string::npos) break;
    pos = end + 1;
  }
  return parts;
}

// Reads the lookup listing for the row whose long name is `c.given` (without
// regard to the case of A-Z) and takes that row's short name: columns 1-8
// and, when columns 10-12 hold an extension, a dot and the extension, folded
// by Convert. The row's long name identifies the entry, so a short name that
// does not start like the guess (a ~10, a name with a dot, characters that
// short names replace by "_") is still the right one.
void TakeShortName(ExecContext& exec, Component* c) {
  Shared_State& st = SharedState();
  LineReader listing;
  if (!listing.OpenDos(exec.drives, Lookup_Listing).ok()) return;
  const std::string wanted = Normal(c->given);
  for (long n = 0; n < kMaxLookupLines && !listing.AtEnd(); ++n) {
    if (!listing.Next(&st.Listing_Line)) break;
    const std::string& line = st.Listing_Line;
    if (line.size() < 46 || line.size() < kLongNameAt + c->given.size()) continue;
    if (Normal(line.substr(kLongNameAt)) != wanted) continue;
    std::string short_name = Convert(line.substr(kNameAt, kNameWidth));
    std::string ext = Convert(line.substr(kExtAt, kExtWidth));
    if (!ext.empty()) short_name += "." + ext;
    c->working = short_name;
    return;
  }
}

// The start of a lookup pattern for a long component: its first six
// characters that are not blanks, lower-cased, each blank before the sixth
// as "?", so that the pattern matches the long name as it stands ("été 2024"
// gives "été?2"), or its short name when it has no blanks there ("Program
// Files" gives "progra"). False when those characters cannot stand on a
// command line; the component then keeps its guess.
bool LookupStart(const std::string& given, std::string* start) {
  start->clear();
  int kept = 0;
  for (size_t i = 0; i < given.size() && kept < 6; ++i) {
    const unsigned char c = static_cast<unsigned char>(given[i]);
    if (c == ' ') {
      start->push_back('?');
      continue;
    }
    if (!IsCommandChar(static_cast<char>(c))) return false;
    start->push_back(LowerAsciiChar(static_cast<char>(c)));
    ++kept;
  }
  return kept > 0;
}

}  // namespace

Status Compressor(ExecContext& exec) {
  ScratchLock lock;
  Status s = lock.Acquire(exec);
  if (!s.ok()) return s;
  Shared_State& st = SharedState();
  const std::string path = st.Current_Dir;
  std::string prefix = path.substr(0, 1) + ":\\";
  std::vector<Component> parts = Split(path);
  for (Component& c : parts) {
    c.working = Convert(c.given);
    // An 8.3 name with an extension ("projects.old", or a short name such as
    // "MYLONG~1.DIR" from a listing's header) already is its own short form.
    if (c.working.size() > 8 && !IsPlainShortName(c.working)) {
      c.working = c.working.substr(0, 6) + "~1";
      c.guessed = true;
    }
  }
  for (size_t k = 0; k + 1 < parts.size(); ++k) {
    Component& c = parts[k];
    if (c.guessed) {
      std::string start;
      if (LookupStart(c.given, &start)) {
        // The short path is pinned later by a lookup in this same directory;
        // reading it now overlaps with the interpreter's listing of it.
        Result<std::string> parent = exec.drives.ToHost(prefix);
        if (parent.ok()) ReadAhead(parent.value());
        s = RunBatch(exec, {"dir " + prefix + start + "* > " + Lookup_Listing});
        if (!s.ok()) return s;
        TakeShortName(exec, &c);
      }
    }
    prefix += c.working + "\\";
  }
  st.Current_Dir = prefix + parts.back().working + "\\";
  return Status::Ok();
}

}  // namespace tabulon
