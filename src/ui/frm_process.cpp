#include "ui/frm_process.h"

#include <QTabBar>

#include "exec/exec_cmd.h"
#include "exec/scratch_files.h"
#include "launch/launcher.h"
#include "report/inventory_run.h"
#include "state/shared_state.h"
#include "ui/bytes_text.h"
#include "ui/frm_notice.h"
#include "ui/help_texts.h"
#include "ui/keyboard.h"
#include "ui/look.h"
#include "ui/message_boxes.h"
#include "ui/windows.h"

namespace tabulon {
namespace {

void StyleShape(QFrame* shape, const QColor& colour) {
  shape->setStyleSheet(QString("QFrame { background-color: %1; border: 3px solid rgb(64, 64, 64);"
                               " border-radius: 14px; }")
                           .arg(colour.name()));
  shape->lower();
}

void StyleBox(QLineEdit* box, const QColor& colour) {
  box->setAlignment(Qt::AlignCenter);
  SetBackground(box, colour);
}

}  // namespace

frmProcess::frmProcess(Windows& windows) : windows_(windows) {
  ui_.setupUi(this);
  setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::CustomizeWindowHint);
  PlaceWindow(this, 77, 56);
  ui_.SSTab1->tabBar()->setUsesScrollButtons(false);
  ui_.SSTab1->tabBar()->setExpanding(true);
  for (int i = 0; i < 3; ++i) ui_.SSTab1->tabBar()->setTabTextColor(i, Qt::black);
  ui_.SSTab1->tabBar()->setStyleSheet(
      "QTabBar::tab { width: 88px; height: 20px; padding: 0px; border: 1px solid gray; color: black; }"
      "QTabBar::tab:first { background: rgb(0, 255, 0); }"
      "QTabBar::tab:middle { background: rgb(255, 255, 0); }"
      "QTabBar::tab:last { background: rgb(255, 0, 0); }"
      "QTabBar::tab:selected { border: 2px solid black; border-bottom: none; }"
      "QTabBar::tab:selected:focus { border: 2px dotted black; border-bottom: none; }");
  // Places on the tabs count from the tab control's corner, tab strip included.
  int strip = ui_.SSTab1->tabBar()->sizeHint().height() + 2;
  for (QWidget* page : {ui_.tabSpreadsheets, ui_.tabWebBrowsers, ui_.tabCustomApps})
    for (QWidget* child : page->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
      child->move(child->x() - 2, child->y() - strip);
  ui_.Frame2->setFrameShape(QFrame::Box);
  ui_.Frame2->setFrameShadow(QFrame::Sunken);
  ui_.Text1_1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ui_.Text1_1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ui_.Text1_1->setTabChangesFocus(true);
  StyleShape(ui_.Shape1_0, kGreen);
  StyleShape(ui_.Shape1_2, kYellow);
  StyleShape(ui_.Shape1_1, kRed);
  StyleBox(ui_.Text2, kGreen);
  StyleBox(ui_.Text3, kYellow);
  StyleBox(ui_.Text4, kRed);
  SetBackground(ui_.Text1_1, kCyan);
  SetFont(ui_.Text1_1, 9.75, false);
  ui_.Text1_1->document()->setDefaultTextOption(QTextOption(Qt::AlignHCenter));
  ui_.Text1_1->setPlainText("Text1\r\n");
  SetFont(ui_.Command2, 12, true);
  SetFont(ui_.Command3, 12, true);
  SetFont(ui_.Command4, 9.75, true);
  SetFont(ui_.Command5, 9.75, true);
  SetFont(ui_.Command6, 9.75, true);
  SetFont(ui_.Command7, 8.25, true);
  SetFont(ui_.Command8, 8.25, true);
  SetFont(ui_.Label9, 9.75, true);
  SetFont(ui_.Label10, 9.75, true);
  SetFont(ui_.Label2_1, 5.25, false);
  SetFont(ui_.lblTitle, 8.25, true);
  ui_.lblTitle->setText(QString("Tabulon Maker - DIR Version 1.2 ") + kCopyright);
  ShowLogo(ui_.Picture1, false);
  ui_.SSTab1->setCurrentIndex(0);
  UseEnterKey(this, nullptr);
  SetTabOrder({ui_.SSTab1, ui_.Command2, ui_.Command4, ui_.Text2, ui_.Command5, ui_.Command3,
               ui_.Text3, ui_.Command6, ui_.Command7, ui_.Command8, ui_.Text4, ui_.Text1_1,
               ui_.Command9, ui_.Command1});

  UseArrayNames(this);

  connect(ui_.SSTab1->tabBar(), &QTabBar::tabBarClicked, this, [this](int index) {
    if (index >= 0) ui_.SSTab1->setCurrentIndex(index);
    SSTab1_Click();
  });
  connect(ui_.SSTab1->tabBar(), &QTabBar::tabBarDoubleClicked, this, [this](int) { SSTab1_Click(); });
  // A tab chosen with the keys (arrows, Ctrl+Tab) counts as clicked.
  connect(ui_.SSTab1, &QTabWidget::currentChanged, this, [this] { SSTab1_Click(); });
  connect(ui_.Command1, &QPushButton::clicked, this, &frmProcess::Command1_Click);
  connect(ui_.Command2, &QPushButton::clicked, this, [this] { ViewerClick(kExcelButton); });
  connect(ui_.Command3, &QPushButton::clicked, this, [this] { ViewerClick(kNetscapeButton); });
  connect(ui_.Command4, &QPushButton::clicked, this, [this] { ViewerClick(kLotusButton); });
  connect(ui_.Command5, &QPushButton::clicked, this, [this] { ViewerClick(kIeButton); });
  connect(ui_.Command6, &QPushButton::clicked, this, &frmProcess::Command6_Click);
  connect(ui_.Command7, &QPushButton::clicked, this, [this] { CustomClick("FILE_DAT.txt"); });
  connect(ui_.Command8, &QPushButton::clicked, this, [this] { CustomClick("FILE_DAT.html"); });
  connect(ui_.Command9, &QPushButton::clicked, this, &frmProcess::Command9_Click);
  connect(ui_.mnuSpreadsheets, &QAction::triggered, this, [this] { ShowHelp(0); });
  connect(ui_.mnuWeb_Browsers, &QAction::triggered, this, [this] { ShowHelp(1); });
  connect(ui_.mnuCustom_Apps, &QAction::triggered, this, [this] { ShowHelp(2); });
  connect(ui_.mnuHelp, &QAction::triggered, this, [this] { ShowHelp(3); });
  connect(ui_.mnuAbout, &QAction::triggered, this, [this] { windows_.ShowAbout(); });
}

Status frmProcess::Load() {
  AppContext& app = windows_.app();
  return InventoryRun(app.exec, *this, app.program_dir);
}

void frmProcess::SetDirectoryBoxes(const std::string& text) {
  for (QLineEdit* box : {ui_.Text2, ui_.Text3, ui_.Text4}) box->setText(ShownName(text));
}

void frmProcess::SetStatus(const std::string& text) {
  ui_.Text1_1->setPlainText(Shown(text));
}

void frmProcess::HideNotice() { windows_.HideNotice(); }

void frmProcess::Warn(const std::string& text) { warning_ = text; }

void frmProcess::ShowProgress(long entries) {
  if (frmNotice* notice = windows_.notice()) notice->ShowCount(entries);
}

std::string frmProcess::StatusText() const { return Bytes(ui_.Text1_1->toPlainText()); }

void frmProcess::SSTab1_Click() {
  static const char* const kTexts[] = {"Activate a Spreadsheet...", "Activate a Web Page...",
                                       "Activate a Custom App..."};
  int index = ui_.SSTab1->currentIndex();
  if (index >= 0 && index < 3) SetStatus(kTexts[index]);
}

void frmProcess::ViewerClick(const ViewerButton& button) {
  Windows& windows = windows_;
  AppContext& app = windows.app();
  hide();
  windows.ShowNotice();
  Status s = button.check(app.exec);
  show();
  windows.ShowNotice();
  if (!s.ok()) {
    SetStatus(s.message());
  } else if (SharedState().App_Found != 0) {
    app.exec.runner.ExecCmd(LaunchCommandLine(button.report));
  } else {
    SetStatus(button.not_found);
  }
  windows.HideNotice();
}

void frmProcess::CustomClick(const char* report) {
  SetStatus("Select a Custom App first.");
  AppContext& app = windows_.app();
  Status s = LaunchCustomApp(app.exec, report);
  if (!s.ok()) app.boxes.Show(s.message(), "", kStyleExclamation);
}

void frmProcess::Command1_Click() {
  Windows& windows = windows_;
  AppContext& app = windows.app();
  Status s = CleanUpScratch(app.exec);
  if (!s.ok()) app.boxes.Show(s.message(), "", kStyleExclamation);
  windows.End();
}

void frmProcess::Command6_Click() {
  SetStatus(StatusText() + "Please select either TEXT or HTML.");
  windows_.ShowFileSel();
}

void frmProcess::Command9_Click() {
  Windows& windows = windows_;
  close();
  windows.ShowFileIO();
}

void frmProcess::ShowHelp(int which) {
  HelpBox box = which == 0   ? SpreadsheetsHelp()
                : which == 1 ? WebBrowsersHelp()
                : which == 2 ? CustomAppsHelp()
                             : TaskCompleteHelp();
  windows_.app().boxes.Show(box.text, box.caption, kStyleOk);
}

}  // namespace tabulon
