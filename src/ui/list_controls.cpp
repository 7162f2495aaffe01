/*
 * Provides the drive, directory and file lists of the selection windows, which show host folders
 * under DOS paths. A DriveMap set by SetDrives translates between the two; the lists only point to
 * it, so it must outlive them. A drive picked in DriveList is announced by its changed signal, and
 * FollowDrive carries it to DirList or puts the drive list back. DirList moves to a folder only
 * through Enter, which checks first and then refills the list. FileList shows the files of one
 * directory that fit a pattern. Entries keep the exact bytes of names and paths beside the text
 * shown.
 */
#include "ui/list_controls.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QStyledItemDelegate>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "platform/directory.h"
#include "platform/dos_dirs.h"
#include "platform/drives.h"
#include "platform/text.h"
#include "platform/wildcard.h"
#include "ui/bytes_text.h"
#include "ui/message_boxes.h"

namespace tabulon {
namespace {

// The roles hold raw bytes because the text shown comes from ShownName and may not lead back to
// the same name. This one holds the host path, kNameRole a file's name, kDosRole the DOS path and
// kLevelRole the indent level.
constexpr int kPathRole = Qt::UserRole;
constexpr int kNameRole = Qt::UserRole + 1;
constexpr int kDosRole = Qt::UserRole + 2;
constexpr int kLevelRole = Qt::UserRole + 3;
constexpr int kStep = 10;  // indent of one level, in a folder that is not deep
constexpr size_t kRootLength = 3;  // "c:\", the start of every DOS path the list holds

// Passing the length keeps each byte of a name as it is, with no text conversion in either
// direction.
QByteArray Raw(const std::string& s) { return QByteArray(s.data(), static_cast<qsizetype>(s.size())); }
std::string Std(const QByteArray& b) { return std::string(b.constData(), static_cast<size_t>(b.size())); }

// Draws each entry of the directory list indented by its level.
class IndentDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void set_step(int step) { step_ = step; }
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    QStyleOptionViewItem indented(option);
    // Only the left edge moves: at level 3 with a step of 10 the entry starts 30 pixels in.
    indented.rect.adjust(Indent(index), 0, 0, 0);
    QStyledItemDelegate::paint(painter, indented, index);
  }
  // Adds the same indent as paint, so that the list reckons with the full width of a deep entry.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return QStyledItemDelegate::sizeHint(option, index) + QSize(Indent(index), 0);
  }

 private:
  int Indent(const QModelIndex& index) const { return index.data(kLevelRole).toInt() * step_; }
  int step_ = kStep;
};

}  // namespace

DriveList::DriveList(QWidget* parent) : QComboBox(parent) {
  // activated comes only from a choice by the user, not from setCurrentIndex, so code that moves
  // the index has to call Picked itself, as keyPressEvent does.
  connect(this, &QComboBox::activated, this, &DriveList::Picked);
  connect(this, &QComboBox::currentIndexChanged, this, [this] { setToolTip(currentText()); });
}

void DriveList::SetDrives(const DriveMap* drives, char letter) {
  drives_ = drives;
  // Filling the list and choosing the first drive are not a change by the user, so no signal goes
  // out.
  QSignalBlocker block(this);
  clear();
  for (char l : drives->Letters()) {
    Result<std::string> root = drives->Root(l);
    // A drive whose root cannot be resolved is still listed, with its target as the name.
    std::string target = root.ok() ? root.value() : drives->Target(l);
    QString text = QString("%1: [%2]").arg(QChar(l)).arg(ShownName(target));
    addItem(text, QVariant(QChar(l)));
    setItemData(count() - 1, text, Qt::ToolTipRole);
  }
  current_ = LowerAsciiChar(letter);
  int index = findData(QVariant(QChar(current_)));
  setCurrentIndex(index);
}

// A letter that is not in the list gives index -1, which shows no entry. The blocker sits in its
// own block because it silences all signals of this object, and changed must still get out below.
// Setting the drive that is already current emits nothing.
void DriveList::SetDrive(char letter) {
  char l = LowerAsciiChar(letter);
  int index = findData(QVariant(QChar(l)));
  {
    QSignalBlocker block(this);
    setCurrentIndex(index);
  }
  if (l == current_) return;
  current_ = l;
  emit changed();
}

void DriveList::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionComboBox option;
  initStyleOption(&option);
  painter.drawComplexControl(QStyle::CC_ComboBox, option);
  QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option,
                                        QStyle::SC_ComboBoxEditField, this);
  // Shortens a long text in the middle, so that both the drive letter and the end of the path stay
  // visible.
  option.currentText =
      fontMetrics().elidedText(option.currentText, Qt::ElideMiddle, field.width() - 4);
  painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

void DriveList::showPopup() {
  int widest = 0;
  for (int i = 0; i < count(); ++i)
    widest = std::max(widest, view()->fontMetrics().horizontalAdvance(itemText(i)));
  view()->setMinimumWidth(widest + 8 * view()->frameWidth() + 16);
  QComboBox::showPopup();
}

// Up and Down step through the drives even past one that cannot be opened. With c, d and e listed
// and d failing, Down on c tries d and the list returns to c; keys_at_ then remembers d and
// keys_shown_ c. The next Down starts from d and reaches e. The memory holds only while the list
// still shows c, and any other key clears it.
void DriveList::keyPressEvent(QKeyEvent* event) {
  const int step = event->modifiers() != Qt::NoModifier ? 0
                   : event->key() == Qt::Key_Down       ? 1
                   : event->key() == Qt::Key_Up         ? -1
                                                        : 0;
  if (step == 0 || view()->isVisible()) {
    keys_at_ = -1;
    QComboBox::keyPressEvent(event);
    return;
  }
  event->accept();
  const int from = keys_at_ >= 0 && currentIndex() == keys_shown_ ? keys_at_ : currentIndex();
  const int to = std::clamp(from + step, 0, count() - 1);
  keys_at_ = -1;
  if (to == from) return;
  setCurrentIndex(to);
  Picked(to);
  if (currentIndex() != to) {  // it could not be opened; the list went back
    keys_at_ = to;
    keys_shown_ = currentIndex();
  }
}

// Picking the current drive again emits nothing. current_ is set before the signal, so a handler
// that asks for the drive gets the new one.
void DriveList::Picked(int index) {
  char l = itemData(index).toChar().toLatin1();
  if (l == current_) return;
  current_ = l;
  emit changed();
}

DirList::DirList(QWidget* parent) : QListWidget(parent) {
  setItemDelegate(new IndentDelegate(this));
  setIconSize(QSize(16, 16));
  connect(this, &QListWidget::itemActivated, this, &DirList::Open);
}

void DirList::keyPressEvent(QKeyEvent* event) {
  // Space opens the current entry here, in place of the list's own use of that key.
  if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
    Open(currentItem());
    return;
  }
  QListWidget::keyPressEvent(event);
}

void DirList::SetDrives(const DriveMap* drives) {
  drives_ = drives;
  std::string start = WorkingDirectoryDos(*drives);
  // Falls back to the root of c: when the working directory cannot be opened.
  if (!SetPath(start).ok()) SetPath("c:\\");
}

Status DirList::SetPath(const std::string& dos_path) {
  if (!drives_) return Status::Fail("no drives");
  Result<std::string> host = drives_->ToHost(dos_path);
  if (!host.ok()) return host.status();
  return SetHostPath(LowerAsciiChar(dos_path[0]), host.value());
}

// Returns an empty string on success and otherwise the reason. Path and list change only after all
// checks have passed, so a failed call leaves the user where they were.
std::string DirList::Enter(char letter, const std::string& host) {
  if (!drives_) return "no drives are known";
  struct stat st;
  if (stat(host.c_str(), &st) != 0)
    return errno == ENOENT ? "it no longer exists" : std::string(strerror(errno));
  if (!S_ISDIR(st.st_mode)) return "it is not a folder";
  Result<std::string> dos = Canonical(*drives_, letter, host);
  if (!dos.ok()) return dos.message();
  // The path the list reports must name this very folder when it is read
  // back (a name holding a backslash would name another one).
  Result<std::string> back = drives_->ToHost(dos.value());
  struct stat there;
  // Device and inode numbers together identify a folder, so the comparison holds even when the two
  // host paths are spelled differently.
  if (!back.ok() || stat(back.value().c_str(), &there) != 0 || st.st_dev != there.st_dev ||
      st.st_ino != there.st_ino)
    return "no DOS path names it alone (its name holds a backslash)";
  // stat succeeds on a folder that may not be read, so opening it is the real test; the descriptor
  // is closed at once.
  int fd = ::open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return strerror(errno);
  ::close(fd);
  std::string old = path_;
  path_ = dos.value();
  last_on_drive_[LowerAsciiChar(path_[0])] = path_;
  Fill(back.value());
  // Sent after Fill, so that handlers find the new path and the new entries. Entering the same
  // folder again refreshes the list without a signal.
  if (path_ != old) emit changed();
  return std::string();
}

Status DirList::SetHostPath(char letter, const std::string& host) {
  std::string why = Enter(letter, host);
  if (!why.empty())
    return Status::Fail("the folder " + ShowControlCharacters(host) + " cannot be opened: " + why);
  return Status::Ok();
}

// Each drive returns to the folder last open on it. If that folder can no longer be opened, the
// root of the drive is tried.
Status DirList::SetDrive(char letter) {
  char l = LowerAsciiChar(letter);
  auto it = last_on_drive_.find(l);
  if (it != last_on_drive_.end() && SetPath(it->second).ok()) return Status::Ok();
  return SetPath(std::string(1, l) + ":\\");
}

// Lists the root, then each folder on the way down to path_, then the subfolders of the last one,
// each level one step further in.
void DirList::Fill(const std::string& host) {
  clear();
  std::string so_far = path_.substr(0, kRootLength);
  Result<std::string> root = drives_->Root(path_[0]);
  std::string host_so_far = root.ok() ? root.value() : host;
  const int depth = static_cast<int>(std::count(path_.begin() + kRootLength, path_.end(), '\\')) +
                    (path_.size() > kRootLength ? 2 : 1);
  // Deep folders take narrower steps, so that their names keep two thirds
  // of the list's width.
  const int room = std::max(width(), 120) / 3;
  // In a list 300 wide the room is 100: depth 3 would give 33 and is held to 10, while depth 20
  // gives 5. The step does not go below 2.
  static_cast<IndentDelegate*>(itemDelegate())->set_step(std::clamp(room / depth, 2, kStep));
  const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
  const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
  auto add = [&](const std::string& name, const std::string& dos, const std::string& host_path,
                 int level, bool is_open) {
    auto* item = new QListWidgetItem(is_open ? open : closed, ShownName(name), this);
    item->setData(kPathRole, Raw(host_path));
    item->setData(kDosRole, Raw(dos));
    item->setData(kLevelRole, level);
    item->setToolTip(ShownName(name));
    return item;
  };
  QListWidgetItem* current = add(so_far, so_far, host_so_far, 0, true);
  int level = 1;
  size_t pos = kRootLength;
  // Walks the path one component at a time: for c:\a\b, pos 3 yields a and pos 5 yields b, and the
  // walk ends when pos passes the end. The DOS and host paths grow side by side, so each entry can
  // be opened by itself.
  while (pos < path_.size()) {
    size_t end = path_.find('\\', pos);
    if (end == std::string::npos) end = path_.size();
    std::string name = path_.substr(pos, end - pos);
    so_far = WithTrailingBackslash(so_far) + name;
    // A component may be a short name (for a name holding a backslash).
    const std::optional<std::string> real_name = FindComponent(host_so_far, name);
    host_so_far += (host_so_far == "/" ? "" : "/") + real_name.value_or(name);
    current = add(name, so_far, host_so_far, level++, true);
    pos = end + 1;
  }
  Result<std::vector<DirectoryEntry>> entries = ReadDirectory(host, false);
  if (entries.ok()) {
    SortEntries(&entries.value());
    const std::string dos_parent = WithTrailingBackslash(path_);
    for (const DirectoryEntry& e : entries.value()) {
      std::string child = host + (host == "/" ? "" : "/") + e.name;
      // The entry type settles the matter for a plain directory. A link, or an entry whose type
      // the file system does not report, has to be looked up.
      if (e.type == DT_DIR || ((e.type == DT_LNK || e.type == DT_UNKNOWN) && IsDirectory(child)))
        add(e.name, dos_parent + e.name, child, level, false);
    }
  }
  // The deepest open folder becomes the current entry; in a root folder that is the root itself.
  setCurrentItem(current);
}

void DirList::Open(QListWidgetItem* item) {
  if (!item || path_.empty()) return;
  // Copied out before Enter, because a successful Enter refills the list and deletes the item.
  const std::string dos = Std(item->data(kDosRole).toByteArray());
  std::string why = Enter(path_[0], Std(item->data(kPathRole).toByteArray()));
  if (!why.empty())
    emit openFailed("The folder " + ShowControlCharacters(dos) + " cannot be opened:\r" + why + ".");
}

FileList::FileList(QWidget* parent) : QListWidget(parent) {
  connect(this, &QListWidget::itemClicked, this, [this] { emit fileClicked(); });
  connect(this, &QListWidget::itemDoubleClicked, this, [this] { emit fileDoubleClicked(); });
}

void FileList::keyPressEvent(QKeyEvent* event) {
  const bool up_or_down = event->key() == Qt::Key_Down || event->key() == Qt::Key_Up;
  // After Refill nothing is selected, so the first Up or Down selects the current row, or row 0
  // when there is none, instead of moving past it. It counts as a click.
  if (up_or_down && event->modifiers() == Qt::NoModifier && selectedItems().isEmpty() &&
      count() > 0) {
    setCurrentRow(std::max(currentRow(), 0));
    item(currentRow())->setSelected(true);
    emit fileClicked();
    return;
  }
  const std::string before = SelectedName();
  QListWidget::keyPressEvent(event);
  const std::string after = SelectedName();
  // A key that moves the selection to another name counts as a click; one that leaves it, or
  // clears it, does not.
  if (!after.empty() && after != before) emit fileClicked();
}

void FileList::SetDrives(const DriveMap* drives) {
  drives_ = drives;
  if (!SetDirectory(WorkingDirectoryDos(*drives)).ok()) SetDirectory("c:\\");
}

// Ok means that the path could be translated. A directory that cannot be read is still accepted
// and gives an empty list.
Status FileList::SetDirectory(const std::string& dos_path) {
  if (!drives_) return Status::Fail("no drives");
  Result<std::string> host = drives_->ToHost(dos_path);
  if (!host.ok()) return host.status();
  directory_ = dos_path;
  Refill();
  return Status::Ok();
}

void FileList::SetPattern(const std::string& pattern, bool executables) {
  pattern_ = pattern;
  executables_ = executables;
  Refill();
}

// Rebuilds the list from directory_, pattern_ and executables_; with no drives or no directory set
// yet it stays empty.
void FileList::Refill() {
  clear();
  if (!drives_ || directory_.empty()) return;
  Result<std::string> host = drives_->ToHost(directory_);
  if (!host.ok()) return;
  Result<std::vector<DirectoryEntry>> entries = ReadDirectory(host.value());
  if (!entries.ok()) return;
  SortEntries(&entries.value());
  for (const DirectoryEntry& e : entries.value()) {
    if (e.type == DT_DIR) continue;
    const std::string path = host.value() + "/" + e.name;
    const bool matches = WildcardMatch(pattern_, e.name) || WildcardMatch(pattern_, e.short_name);
    // With executables_ set, a program without a matching name is listed too, as one called notes
    // would be under *.EXE. AT_EACCESS tests with the effective user and group, the ones that
    // count when a program is started.
    if (!matches && !(executables_ && faccessat(AT_FDCWD, path.c_str(), X_OK, AT_EACCESS) == 0))
      continue;
    // Drops links to directories, which the type test above lets through and which can also pass
    // the X_OK test.
    if (IsDirectory(path)) continue;
    auto* item = new QListWidgetItem(ShownName(e.name), this);
    item->setData(kNameRole, Raw(e.name));
  }
  // Leaves nothing chosen, so SelectedName is empty until the user or Select picks a file.
  setCurrentRow(-1);
  clearSelection();
}

std::string FileList::SelectedName() const {
  QList<QListWidgetItem*> items = selectedItems();
  if (items.isEmpty()) return std::string();
  return Std(items.front()->data(kNameRole).toByteArray());
}

// Compares the stored bytes, so the name must match exactly, case included. Without a match the
// selection stays as it was. No fileClicked is sent from here.
bool FileList::Select(const std::string& name) {
  for (int i = 0; i < count(); ++i) {
    if (Std(item(i)->data(kNameRole).toByteArray()) == name) {
      setCurrentRow(i);
      item(i)->setSelected(true);
      return true;
    }
  }
  return false;
}

void FollowDrive(DirList* dirs, DriveList* drives, MessageBoxes& boxes) {
  if (dirs->SetDrive(drives->drive()).ok()) return;
  boxes.Show("Drive error!", "Error", kStyleExclamation);
  // The failed SetDrive left the directory list in place, so its path still names the drive to go
  // back to. This sends changed again when the letter differs.
  drives->SetDrive(dirs->path()[0]);
}

}  // namespace tabulon
