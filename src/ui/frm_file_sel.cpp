/*
 * Lets the user choose the Custom App's file and leaves its name and directory in the shared
 * record. A change in the directory list refills the file list, the label and the drive box; the
 * type list sets which files are listed; a click on a file puts its name in the text box. Only OK
 * writes to the record, so Cancel keeps the former choice. Load must follow the constructor, as it
 * fills the type list and opens the first directory.
 */
#include "ui/frm_file_sel.h"

#include <QMouseEvent>
#include <iterator>

#include "platform/text.h"
#include "state/shared_state.h"
#include "ui/accessible_names.h"
#include "ui/bytes_text.h"
#include "ui/fit_text.h"
#include "ui/help_texts.h"
#include "ui/keyboard.h"
#include "ui/look.h"
#include "ui/message_boxes.h"
#include "ui/windows.h"
#include "ui_frm_file_sel.h"

namespace tabulon {
namespace {

// The entries of the File Type list, in order: what the list shows, the
// pattern of the files it lists, and whether it lists every file the user
// may execute too (programs on Linux have no .EXE name). The first is chosen
// on load.
struct FileTypeEntry {
  const char* shown;
  const char* pattern;
  bool executables;
};
// The position in this table is also the position in the drop-down list, so FileType can use one
// index for both.
constexpr FileTypeEntry kFileTypes[] = {{"Executable (*.EXE)", "*.EXE", true},
                                        {"All files (*.*)", "*.*", false}};

// Runs a function when a label is clicked.
class ClickFilter : public QObject {
 public:
  // The parent owns the filter and deletes it, so the caller need not keep the pointer.
  ClickFilter(QObject* parent, std::function<void()> f) : QObject(parent), f_(std::move(f)) {}
  bool eventFilter(QObject* o, QEvent* e) override {
    // Acts on the release of any mouse button; the event then goes on to the label as usual.
    if (e->type() == QEvent::MouseButtonRelease) f_();
    return QObject::eventFilter(o, e);
  }

 private:
  std::function<void()> f_;
};

}  // namespace

frmFile_Sel::frmFile_Sel(Windows& windows)
    : windows_(windows), ui_(std::make_unique<Ui::frmFile_Sel>()) {
  ui_->setupUi(this);
  PlaceWindow(this, 39, 56);
  SetBackground(ui_->centralwidget, kCyan);
  SetFont(ui_->centralwidget, 8, true);
  for (QWidget* w :
       std::initializer_list<QWidget*>{ui_->txtFileName, ui_->filFiles, ui_->cboFileType,
                                       ui_->dirDirectory, ui_->drvDrive, ui_->lblDirName})
    SetBackground(w, kCyan);
  ui_->lblDirName->setFrameShape(QFrame::Box);
  ui_->Label3->setAlignment(Qt::AlignCenter);
  SetFont(ui_->Label2_1, 3.75, false);
  PlaceTradeMark(ui_->Label3, ui_->Label2_1, "Maker");
  ShowMakerLine(ui_->Label2_0);
  ShowLogo(ui_->picLogo, true);
  UseEnterKey(this, ui_->cmdOK);
  UseEscapeKey(this, ui_->cmdCancel);
  SetTabOrder({ui_->txtFileName, ui_->filFiles, ui_->cboFileType, ui_->dirDirectory, ui_->drvDrive,
               ui_->cmdOK, ui_->cmdCancel});
  ui_->txtFileName->setFocus();

  AppContext& app = windows_.app();
  ui_->dirDirectory->SetDrives(&app.exec.drives);
  ui_->filFiles->SetDrives(&app.exec.drives);
  // Takes its first letter from the directory list, which must have its drives by then.
  ui_->drvDrive->SetDrives(&app.exec.drives, ui_->dirDirectory->path()[0]);

  UseArrayNames(this);
  TieLabel(ui_->Label1, ui_->txtFileName);
  NameControl(ui_->filFiles, "Files");
  TieLabel(ui_->lblFileType, ui_->cboFileType);
  TieLabel(ui_->lblDirectories, ui_->dirDirectory);
  TieLabel(ui_->lblDrive, ui_->drvDrive);
  ui_->lblDirName->setAccessibleDescription("the directory of the files listed");
  NameLogo(ui_->picLogo);
  NameTradeMark(ui_->Label2_1);

  // `activated` comes only from the user, and also when the same entry is picked again, which
  // applies the pattern anew.
  connect(ui_->cboFileType, &QComboBox::activated, this, &frmFile_Sel::FileType);
  ui_->lblFileType->installEventFilter(new ClickFilter(this, [this] { FileType(); }));
  // The box gets the display form, in which control characters are replaced, so its text is not
  // always the file's real name.
  connect(ui_->filFiles, &FileList::fileClicked, this,
          [this] { ui_->txtFileName->setText(ShownName(ui_->filFiles->SelectedName())); });
  connect(ui_->filFiles, &FileList::fileDoubleClicked, this, [this] {
    // Filled before cmdOK_Click, which turns down an empty box.
    ui_->txtFileName->setText(ShownName(ui_->filFiles->SelectedName()));
    cmdOK_Click();
  });
  // Connected before Load runs, so that its move to "c:\" already reaches the file list through
  // this handler.
  connect(ui_->dirDirectory, &DirList::changed, this, &frmFile_Sel::dirDirectory_Change);
  connect(ui_->dirDirectory, &DirList::openFailed, this, [this](const std::string& message) {
    windows_.app().boxes.Show(message, "", kStyleExclamation);
  });
  connect(ui_->drvDrive, &DriveList::changed, this, &frmFile_Sel::drvDrive_Change);
  connect(ui_->cmdOK, &QPushButton::clicked, this, &frmFile_Sel::cmdOK_Click);
  connect(ui_->cmdCancel, &QPushButton::clicked, this, &QWidget::close);
  connect(ui_->mnuExit, &QAction::triggered, this, [this] { windows_.End(); });
  connect(ui_->mnuHelp, &QAction::triggered, this,
          [this] { ShowHelp(windows_.app().boxes, CustomAppSelectionHelp()); });
  connect(ui_->mnuAbout, &QAction::triggered, this, [this] { windows_.ShowAbout(); });
}

frmFile_Sel::~frmFile_Sel() = default;

void frmFile_Sel::Load() {
  for (const FileTypeEntry& type : kFileTypes) ui_->cboFileType->addItem(type.shown);
  ui_->cboFileType->setCurrentIndex(0);
  // Setting the index from code does not send `activated`, so the pattern has to be applied by
  // hand.
  FileType();
  // Comes after the pattern, so that files listed for this directory are already chosen by it.
  ui_->dirDirectory->SetPath("c:\\");
  ShowPath(ui_->lblDirName, ui_->dirDirectory->path());
}

void frmFile_Sel::FileType() {
  // Read from the list rather than taken as an argument, since the label's click and Load have no
  // index to give. It is -1 while the list is empty, which the test below turns away; 0 gives
  // "*.EXE" with executables, 1 gives "*.*" without.
  const int index = ui_->cboFileType->currentIndex();
  if (index >= 0 && index < std::ssize(kFileTypes))
    ui_->filFiles->SetPattern(kFileTypes[index].pattern, kFileTypes[index].executables);
}

// Unlike the handler of the same name in frmFile_IO, this one does not store the path in
// Chosen_Path; that waits for OK.
void frmFile_Sel::dirDirectory_Change() {
  ui_->filFiles->SetDirectory(ui_->dirDirectory->path());
  ShowPath(ui_->lblDirName, ui_->dirDirectory->path());
  // Brings the drive box along when the list has moved to another drive.
  ui_->drvDrive->SetDrive(ui_->dirDirectory->path()[0]);
}

// The files and the label are not touched here; they follow when the directory list reports its
// change.
void frmFile_Sel::drvDrive_Change() {
  FollowDrive(ui_->dirDirectory, ui_->drvDrive, windows_.app().boxes);
}

void frmFile_Sel::cmdOK_Click() {
  // An empty box means that no file has been clicked, so the record stays as it was and the window
  // stays open.
  if (ui_->txtFileName->text().isEmpty()) {
    windows_.app().boxes.Show("You must first select a file!", "", kStyleOk);
    return;
  }
  Shared_State& st = SharedState();
  // Directory and name both come from the file list, so that they belong together. Chosen_Path is
  // the field the directory window uses too, so this replaces a path chosen there.
  st.Chosen_Path = WithTrailingBackslash(ui_->filFiles->directory());
  st.App_Dir = st.Chosen_Path;
  // The file list's own name is stored, not the text box's, in which a replaced character would no
  // longer match the file.
  st.App_File_Name = ui_->filFiles->SelectedName();
  // Closing reports nothing back; the result is what now stands in the record, so it is filled
  // first.
  close();
}

}  // namespace tabulon
