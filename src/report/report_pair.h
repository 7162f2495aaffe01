#pragma once

#include <string>
#include <thread>

#include "platform/status.h"
#include "platform/text_file.h"

namespace tabulon {

// The two reports of one run, written under temporary names beside their
// final ones and put in place together: after Commit() both are the new
// ones, after any failure (or without Commit()) both are the earlier ones.
// Nothing is ever written through a link, and a special file (a FIFO, a
// device) where a report belongs is refused, never opened.
//
// A crash at any moment leaves the earlier pair or the new pair once
// RecoverReportPair has run in that directory: Commit() keeps the earlier
// text report under a name of its own ("FILE_DAT.txt.earlier") and marks the
// moment from which the new pair is complete ("FILE_DAT.txt.commit"), so
// that a replacement cut short between its steps is finished (marked) or
// undone (not marked). Create() does that first.
class ReportPair {
 public:
  ReportPair() = default;
  // Removes whatever temporary file is left.
  ~ReportPair();
  ReportPair(const ReportPair&) = delete;
  ReportPair& operator=(const ReportPair&) = delete;

  // Finishes or undoes a replacement left by a crash (RecoverReportPair),
  // then creates the temporary files for host directory `host_dir` /
  // `text_name` and / `html_name`. `shown_dir` (the DOS form of the
  // directory) names the files in messages. With `unnamed`, the temporary
  // files have no name until Commit(), so that nothing listing the
  // directory meanwhile sees them; a file system that cannot make such files
  // fails with error() EOPNOTSUPP, and nothing is created.
  Status Create(const std::string& host_dir, const std::string& shown_dir,
                const std::string& text_name, const std::string& html_name,
                bool unnamed = false);
  // Tells the kernel that the earlier reports' cached contents are no
  // longer wanted, so that it frees them now rather than when Commit()
  // replaces them; on a thread of its own (which Commit and the destructor
  // wait for), since for large reports that takes a while. Advice only: the
  // earlier reports stay whole on disk until then.
  void LetEarlierGo();
  FileWriter& text() { return text_.writer; }
  FileWriter& html() { return html_.writer; }

  // Closes both files and, when every write succeeded, puts both in place.
  // A failure names the file and the reason, and leaves the earlier reports.
  Status Commit();

 private:
  struct Slot {
    FileWriter writer;
    std::string final_path, temp_path, shown;
    int unnamed_fd = -1;  // an unnamed file; temp_path is then not made yet
  };
  // Waits until LetEarlierGo's thread has ended.
  void EarlierLetGo();
  Status Open(Slot* slot, const std::string& host_dir, const std::string& shown_dir,
              const std::string& name, bool unnamed);
  // Closes a slot's file and removes it, whether named or not.
  void Discard(Slot* slot);
  // Gives an unnamed slot's file its temporary name and closes it.
  Status Name(Slot* slot);
  Slot text_, html_;
  std::thread letting_go_;  // LetEarlierGo's
  std::string dir_, text_name_, html_name_;
};

// Finishes or undoes, in host directory `host_dir`, a replacement of the
// pair `text_name` / `html_name` that a crash cut short, so that both are
// the earlier ones or both the new ones, and removes the temporary files
// (".partial", ".earlier", ".commit"). Nothing to do is success. Must not
// run while another process replaces the same pair (ReportFolderLock keeps
// copies of the program apart). A failure names the file and the reason.
Status RecoverReportPair(const std::string& host_dir, const std::string& text_name,
                         const std::string& html_name);

// The file-system calls that put a pair in place (rename, link, unlink and
// the making of the mark); tests put in their own to make one fail or to
// stop the process at a given call.
class PairCalls {
 public:
  virtual ~PairCalls() = default;
  virtual int Rename(const std::string& from, const std::string& to);
  virtual int Link(const std::string& from, const std::string& to);
  virtual int Unlink(const std::string& path);
  // Creates the empty file `path`, which must not exist.
  virtual int Mark(const std::string& path);
};

// Makes `calls` (not owned; nullptr for the real calls) the ones every
// ReportPair and RecoverReportPair use from now on.
void SetPairCallsForTesting(PairCalls* calls);

}  // namespace tabulon
