#pragma once

#include <string>

#include "platform/status.h"
#include "platform/text_file.h"

namespace tabulon {

// The two reports of one run, written under temporary names beside their
// final ones and put in place together: after Commit() both are the new
// ones, after any failure (or without Commit()) both are the earlier ones.
// Nothing is ever written through a link.
class ReportPair {
 public:
  ReportPair() = default;
  // Removes whatever temporary file is left.
  ~ReportPair();
  ReportPair(const ReportPair&) = delete;
  ReportPair& operator=(const ReportPair&) = delete;

  // Creates the temporary files for host directory `host_dir` / `text_name`
  // and / `html_name`. `shown_dir` (the DOS form of the directory) names the
  // files in messages. With `unnamed`, the temporary files have no name
  // until Commit(), so that nothing listing the directory meanwhile sees
  // them; a file system that cannot make such files fails with error()
  // EOPNOTSUPP, and nothing is created.
  Status Create(const std::string& host_dir, const std::string& shown_dir,
                const std::string& text_name, const std::string& html_name,
                bool unnamed = false);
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
  Status Open(Slot* slot, const std::string& host_dir, const std::string& shown_dir,
              const std::string& name, bool unnamed);
  // Closes a slot's file and removes it, whether named or not.
  void Discard(Slot* slot);
  // Gives an unnamed slot's file its temporary name and closes it.
  Status Name(Slot* slot);
  Slot text_, html_;
};

}  // namespace tabulon
