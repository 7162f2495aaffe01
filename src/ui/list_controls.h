#pragma once

#include <QComboBox>
#include <QListWidget>
#include <map>
#include <string>

#include "platform/status.h"

namespace tabulon {

class DriveMap;

// Drop-down of the drive letters, each shown with its target ("z: [/]").
// changed() is emitted when the user picks another drive and when the
// program sets another one, never for the drive already shown. A target too
// long for the control loses its middle in the closed control; the open list
// is as wide as its longest entry, and each entry's whole text is its
// tooltip.
class DriveList : public QComboBox {
  Q_OBJECT
 public:
  explicit DriveList(QWidget* parent = nullptr);
  // Fills the list; `drives` must outlive the control. Starts on `letter`.
  void SetDrives(const DriveMap* drives, char letter);
  // The drive shown: a lower-case letter.
  char drive() const { return current_; }
  // Shows drive `letter` (either case); emits changed() when it is another
  // drive than the one shown.
  void SetDrive(char letter);
  // Opens the list as wide as its longest entry.
  void showPopup() override;

 signals:
  void changed();

 protected:
  void paintEvent(QPaintEvent* event) override;
  // Up and Down in the closed list pick the drive before or after. When the
  // drive picked cannot be opened and the list goes back to the drive shown
  // before, the next Up or Down goes on from the drive that failed, so that
  // the keys reach every drive past a broken one.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Picked(int index);
  const DriveMap* drives_ = nullptr;
  char current_ = 0;
  // The entry the keys last picked, while the list still shows the entry
  // `keys_shown_` it went back to; -1 when the keys go on from the current.
  int keys_at_ = -1;
  int keys_shown_ = -1;
};

// The chain of open folders from the drive's root, each one step further
// indented, then the subfolders of the current one, one step further still
// (steps narrow in a deep folder, so that names keep their room). A
// double-click (or Space) opens an entry; a single click only highlights it.
// changed() is emitted whenever the current directory really changes, also
// when the program sets it; openFailed() when the user opened an entry that
// cannot be opened, and the list stays as it was. Entries keep their names
// as the file system's bytes.
class DirList : public QListWidget {
  Q_OBJECT
 public:
  explicit DirList(QWidget* parent = nullptr);
  // Sets the drives (which must outlive the control) and opens the
  // process's working directory.
  void SetDrives(const DriveMap* drives);
  // The current directory: "c:\" at a root, "c:\Program Files" below it.
  const std::string& path() const { return path_; }
  // Opens `dos_path`. Fails, and changes nothing, when it cannot be read.
  Status SetPath(const std::string& dos_path);
  // Opens the host directory `host` on drive `letter`. Fails, and changes
  // nothing, when it cannot be read or when no DOS path names it alone, so
  // that path() always reads back as this very folder.
  Status SetHostPath(char letter, const std::string& host);
  // Opens the directory last open on that drive, else its root.
  Status SetDrive(char letter);

 signals:
  void changed();
  // `message` names the folder by its DOS path and says why it cannot be
  // opened, ready for a message box (a CR breaks its line).
  void openFailed(const std::string& message);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Open(QListWidgetItem* item);
  // Opens host directory `host` on drive `letter`: empty when it did, else
  // why it cannot (in a few words, without the folder's name), and then
  // nothing has changed.
  std::string Enter(char letter, const std::string& host);
  void Fill(const std::string& host);
  const DriveMap* drives_ = nullptr;
  std::string path_;
  std::map<char, std::string> last_on_drive_;
};

// The files (not folders) of one directory whose long or short name matches
// a pattern, without regard to case, and, when asked, also every file the
// user may execute. No file is selected after the directory changes.
// fileClicked() is emitted when the user selects a file, with the mouse or
// with the keys; when no file is selected, the first Up or Down selects the
// file that has the list's cursor (the first file, when the list has just
// got the keyboard).
class FileList : public QListWidget {
  Q_OBJECT
 public:
  explicit FileList(QWidget* parent = nullptr);
  // Sets the drives (which must outlive the control) and shows the process's
  // working directory.
  void SetDrives(const DriveMap* drives);
  // The DOS path of the directory shown.
  const std::string& directory() const { return directory_; }
  // Shows the files of `dos_path` (none when it cannot be read). Fails, and
  // changes nothing, when the path names no place on a drive.
  Status SetDirectory(const std::string& dos_path);
  // Shows the files that match the DOS wildcard `pattern` ("*.EXE"), and
  // when `executables` is set also every other file that the user may
  // execute (a program on Linux has no .EXE name).
  void SetPattern(const std::string& pattern, bool executables = false);
  const std::string& pattern() const { return pattern_; }
  // The selected file's name without directory; empty when none is selected.
  std::string SelectedName() const;
  // Selects the file with this exact name, without emitting fileClicked();
  // false when the list shows no such file.
  bool Select(const std::string& name);

 signals:
  void fileClicked();
  void fileDoubleClicked();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Refill();
  const DriveMap* drives_ = nullptr;
  std::string directory_;
  std::string pattern_ = "*.*";
  bool executables_ = false;
};

class MessageBoxes;

// The drive list's change handling of the selection windows: the directory
// list opens the chosen drive; a drive that cannot be opened shows "Drive
// error!" and both lists go back to the drive shown before.
void FollowDrive(DirList* dirs, DriveList* drives, MessageBoxes& boxes);

}  // namespace tabulon
