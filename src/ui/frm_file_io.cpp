/*
 * Lets the user choose a directory and hands it on through the shared record. The directory list
 * leads: its change handler copies the path to the label, to Chosen_Path and to the drive box,
 * while a choice in the drive box is passed to FollowDrive along with the list. OK reads
 * Chosen_Path, not the list, so a path counts as chosen only once a change has been reported.
 */
#include "ui/frm_file_io.h"

#include "platform/text.h"
#include "state/shared_state.h"
#include "ui/accessible_names.h"
#include "ui/fit_text.h"
#include "ui/help_texts.h"
#include "ui/keyboard.h"
#include "ui/look.h"
#include "ui/message_boxes.h"
#include "ui/windows.h"
#include "ui_frm_file_io.h"

namespace tabulon {

frmFile_IO::frmFile_IO(Windows& windows)
    : windows_(windows), ui_(std::make_unique<Ui::frmFile_IO>()) {
  ui_->setupUi(this);
  PlaceWindow(this, 54, 57);
  SetBackground(ui_->centralwidget, kCyan);
  SetFont(ui_->centralwidget, 8, true);
  SetBackground(ui_->dirDirectory, kCyan);
  SetBackground(ui_->lblDirName, kLightCyan);
  ui_->lblDirName->setFrameShape(QFrame::Box);
  SetFont(ui_->lblDirName, 9.75, true);
  SetBackground(ui_->drvDrive, kLightCyan);
  SetFont(ui_->lblTitle, 12, true);
  ui_->lblTitle->setAlignment(Qt::AlignCenter);
  SetFont(ui_->Label2_1, 3.75, false);
  PlaceTradeMark(ui_->lblTitle, ui_->Label2_1, "Maker");
  ShowMakerLine(ui_->Label2_0);
  ShowLogo(ui_->picLogo, false);
  UseEnterKey(this, ui_->cmdOK);
  UseEscapeKey(this, ui_->cmdCancel);
  SetTabOrder({ui_->dirDirectory, ui_->drvDrive, ui_->cmdOK, ui_->cmdCancel});
  ui_->dirDirectory->setFocus();

  AppContext& app = windows_.app();
  ui_->dirDirectory->SetDrives(&app.exec.drives);
  // The drive box starts on the first letter of the list's path, so the list is set up before it.
  ui_->drvDrive->SetDrives(&app.exec.drives, ui_->dirDirectory->path()[0]);
  ShowPath(ui_->lblDirName, ui_->dirDirectory->path());

  UseArrayNames(this);
  TieLabel(ui_->lblDirectories, ui_->dirDirectory);
  TieLabel(ui_->lblDrive, ui_->drvDrive);
  ui_->lblDirName->setAccessibleDescription("the directory to inventory");
  NameLogo(ui_->picLogo);
  NameTradeMark(ui_->Label2_1);
  NameMenus(this);

  // Connected after the controls are set up, so nothing done to them above runs the handlers or
  // writes to the shared record.
  connect(ui_->dirDirectory, &DirList::changed, this, &frmFile_IO::dirDirectory_Change);
  connect(ui_->dirDirectory, &DirList::openFailed, this, [this](const std::string& message) {
    windows_.app().boxes.Show(message, "", kStyleExclamation);
  });
  connect(ui_->drvDrive, &DriveList::changed, this, &frmFile_IO::drvDrive_Change);
  connect(ui_->cmdOK, &QPushButton::clicked, this, &frmFile_IO::cmdOK_Click);
  connect(ui_->cmdCancel, &QPushButton::clicked, this, &QWidget::close);
  connect(ui_->mnuExit, &QAction::triggered, this, [this] { windows_.End(); });
  connect(ui_->mnuLicense, &QAction::triggered, this,
          [this] { ShowHelp(windows_.app().boxes, LicenseInformation()); });
  connect(ui_->mnuHelp, &QAction::triggered, this,
          [this] { ShowHelp(windows_.app().boxes, DirectorySelectionHelp()); });
  connect(ui_->mnuAbout, &QAction::triggered, this, [this] { windows_.ShowAbout(); });
}

frmFile_IO::~frmFile_IO() = default;

void frmFile_IO::Load() {
  ui_->dirDirectory->SetPath("c:\\");
  // Written here too, so that the label is right even if SetPath reports no change.
  ShowPath(ui_->lblDirName, ui_->dirDirectory->path());
}

void frmFile_IO::OpenNearest(const std::string& dos_path) {
  constexpr size_t kRoot = 3;  // "c:\"
  std::string path = dos_path;
  while (path.size() > kRoot && path.back() == '\\') path.pop_back();
  // Climbs one folder for each failure. "c:\Docs\Old\" is tried as "c:\Docs\Old", then "c:\Docs",
  // then "c:\". A path of fewer than three characters is not tried at all.
  while (path.size() >= kRoot) {
    if (ui_->dirDirectory->SetPath(path).ok()) return;
    // The root has nothing above it; without this return the cut below would give the root again
    // without end.
    if (path.size() == kRoot) return;
    const size_t cut = path.find_last_of('\\');
    // The last backslash of "c:\Docs" is at 2, and cutting there would leave "c:", which in DOS
    // means the drive's current directory; the root therefore keeps its three characters.
    path = path.substr(0, cut < kRoot ? kRoot : cut);
  }
}

void frmFile_IO::dirDirectory_Change() {
  ShowPath(ui_->lblDirName, ui_->dirDirectory->path());
  SharedState().Chosen_Path = ui_->dirDirectory->path();
  // Keeps the drive box in step when the list moves to another drive by itself, as in Load or
  // OpenNearest.
  ui_->drvDrive->SetDrive(ui_->dirDirectory->path()[0]);
}

// Writes neither the label nor Chosen_Path: those follow from the list's own change signal if the
// list moves.
void frmFile_IO::drvDrive_Change() {
  FollowDrive(ui_->dirDirectory, ui_->drvDrive, windows_.app().boxes);
}

void frmFile_IO::cmdOK_Click() {
  Shared_State& st = SharedState();
  // Held in a local so that the call after close() does not go through this window's members.
  Windows& windows = windows_;
  if (st.Chosen_Path.empty()) {
    windows.app().boxes.Show("You must first select a directory!", "", kStyleOk);
    return;
  }
  st.Chosen_Path = WithTrailingBackslash(st.Chosen_Path);
  // Both fields get the same form with the closing backslash, and are filled before another window
  // opens and can read them.
  st.Inventory_Dir = st.Chosen_Path;
  windows.ShowNotice();  // before this window goes, so that one is always up
  close();
  windows.ShowProcess();
}

}  // namespace tabulon
