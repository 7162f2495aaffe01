/*
 * Drives the window that follows an inventory. The constructor lays out, styles, names and
 * connects the controls; Load then runs the inventory with this object as its InventoryView, so
 * directory, status, progress and warning come back through the overrides. After that the handlers
 * act on clicks: viewer buttons go through ViewerClick, TEXT and HTML through CustomClick, which
 * report in the status box or a message box. The table from Tabs ties each tab to its page, shape,
 * box, colour and text, and both the set-up steps and the handlers read it. What a check finds
 * reaches the handlers through SharedState.
 */
#include "ui/frm_process.h"

#include <QTabBar>
#include <iterator>
#include <utility>

#include "exec/exec_cmd.h"
#include "exec/scratch_files.h"
#include "launch/launcher.h"
#include "report/inventory_run.h"
#include "report/inventory_view.h"
#include "state/shared_state.h"
#include "ui/accessible_names.h"
#include "ui/bytes_text.h"
#include "ui/fit_text.h"
#include "ui/frm_notice.h"
#include "ui/help_texts.h"
#include "ui/keyboard.h"
#include "ui/look.h"
#include "ui/message_boxes.h"
#include "ui/windows.h"
#include "ui_frm_process.h"

namespace tabulon {
namespace {

// The tab strip: tabs of one width, each in its tab's colour (%1, %2, %3).
constexpr const char* kTabStripStyle =
    "QTabBar::tab { width: 88px; height: 20px; padding: 0px; border: 1px solid gray;"
    " color: black; }"
    "QTabBar::tab:first { background: %1; }"
    "QTabBar::tab:middle { background: %2; }"
    "QTabBar::tab:last { background: %3; }"
    "QTabBar::tab:selected { border: 2px solid black; border-bottom: none; }"
    "QTabBar::tab:selected:focus { border: 2px dotted black; border-bottom: none; }";

// The status box's font size, and the least it takes to show a long text whole.
constexpr double kStatusPoints = 9.75;
constexpr double kStatusLeastPoints = 6.5;

void StyleShape(QFrame* shape, const QColor& colour) {
  shape->setStyleSheet(QString("QFrame { background-color: %1; border: 3px solid rgb(64, 64, 64);"
                               " border-radius: 14px; }")
                           .arg(colour.name()));
  // Sends the shape behind its sibling widgets, so that it is a backdrop and does not cover the
  // buttons.
  shape->lower();
}

void StyleBox(QLineEdit* box, const QColor& colour) {
  box->setAlignment(Qt::AlignCenter);
  SetBackground(box, colour);
}

}  // namespace

// setupUi comes first because the other steps use the controls it creates. ConnectHandlers comes
// last, so that choosing the first tab in SetUpTabs does not yet run SSTab1_Click.
frmProcess::frmProcess(Windows& windows)
    : windows_(windows), ui_(std::make_unique<Ui::frmProcess>()) {
  ui_->setupUi(this);
  setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::CustomizeWindowHint);
  PlaceWindow(this, 77, 56);
  SetUpTabs();
  StyleControls();
  SetUpKeys();
  UseArrayNames(this);
  NameControls();
  ConnectHandlers();
}

// Defaulted here and not in the header, because unique_ptr can delete Ui::frmProcess only where
// that type is complete.
frmProcess::~frmProcess() = default;

// The rows follow the tab order, since SSTab1_Click indexes them with the current tab. The shape
// numbers do not: the second tab has Shape1_2 and the third Shape1_1.
std::array<frmProcess::Tab, 3> frmProcess::Tabs() const {
  return {{{ui_->tabSpreadsheets, ui_->Shape1_0, ui_->Text2, kGreen, kSpreadsheetStatus},
           {ui_->tabWebBrowsers, ui_->Shape1_2, ui_->Text3, kYellow, kWebPageStatus},
           {ui_->tabCustomApps, ui_->Shape1_1, ui_->Text4, kRed, kCustomAppStatus}}};
}

void frmProcess::SetUpTabs() {
  const std::array<Tab, 3> tabs = Tabs();
  QTabBar* strip = ui_->SSTab1->tabBar();
  strip->setUsesScrollButtons(false);
  strip->setExpanding(true);
  for (int i = 0; i < strip->count(); ++i) strip->setTabTextColor(i, Qt::black);
  strip->setStyleSheet(
      QString(kTabStripStyle)
          .arg(tabs[0].colour.name(), tabs[1].colour.name(), tabs[2].colour.name()));
  // Places on the tabs count from the tab control's corner, tab strip included.
  const int strip_height = strip->sizeHint().height() + 2;
  // The children move up and left to make up for the strip and border: with a size hint of 22 the
  // height is 24, and a child at (12, 60) goes to (10, 36). Only direct children are moved,
  // because deeper ones travel with their parent and would shift twice.
  for (const Tab& tab : tabs) {
    for (QWidget* child : tab.page->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
      child->move(child->x() - 2, child->y() - strip_height);
  }
  ui_->SSTab1->setCurrentIndex(0);
}

void frmProcess::StyleControls() {
  ui_->Frame2->setFrameShape(QFrame::Box);
  ui_->Frame2->setFrameShadow(QFrame::Sunken);
  ui_->Text1_1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ui_->Text1_1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Tab moves the focus on to the next control instead of being taken as a character by the box.
  ui_->Text1_1->setTabChangesFocus(true);
  for (const Tab& tab : Tabs()) {
    StyleShape(tab.shape, tab.colour);
    StyleBox(tab.directory_box, tab.colour);
  }
  SetBackground(ui_->Text1_1, kCyan);
  SetFont(ui_->Text1_1, kStatusPoints, false);
  ui_->Text1_1->document()->setDefaultTextOption(QTextOption(Qt::AlignHCenter));
  ui_->Text1_1->document()->setDocumentMargin(0);
  SetStatus("Text1\r\n");
  SetFont(ui_->Command2, 12, true);
  SetFont(ui_->Command3, 12, true);
  SetFont(ui_->Command4, 9.75, true);
  SetFont(ui_->Command5, 9.75, true);
  SetFont(ui_->Command6, 9.75, true);
  SetFont(ui_->Command7, 8.25, true);
  SetFont(ui_->Command8, 8.25, true);
  SetFont(ui_->Label9, 9.75, true);
  SetFont(ui_->Label10, 9.75, true);
  SetFont(ui_->Label2_1, 5.25, false);
  SetFont(ui_->lblTitle, 8.25, true);
  ui_->lblTitle->setText(QString("Tabulon Maker - DIR Version 1.2 ") + kCopyright);
  PlaceTradeMark(ui_->lblTitle, ui_->Label2_1, "Maker");
  ShowLogo(ui_->Picture1, false);
}

void frmProcess::NameControls() {
  const QTabWidget* tabs = ui_->SSTab1;
  for (int i = 0; i < tabs->count(); ++i) NameControl(tabs->widget(i), tabs->tabText(i));
  NameControl(ui_->SSTab1, "Viewers");
  NameControl(ui_->Text1_1, "Status");
  for (const Tab& tab : Tabs()) NameControl(tab.directory_box, "Selected Directory");
  NameControl(ui_->Command6, ui_->Command6->text().trimmed());
  NameControl(ui_->Label9, "Step 1: select the application");
  NameControl(ui_->Label10, "Step 2: select the format, TEXT or HTML");
  NameLogo(ui_->Picture1);
  NameTradeMark(ui_->Label2_1);
  NameMenus(this);
}

void frmProcess::SetUpKeys() {
  // With no default button, Enter presses a push button only when that button has the focus.
  UseEnterKey(this, nullptr);
  SetTabOrder({ui_->SSTab1, ui_->Command2, ui_->Command4, ui_->Text2, ui_->Command5, ui_->Command3,
               ui_->Text3, ui_->Command6, ui_->Command7, ui_->Command8, ui_->Text4, ui_->Text1_1,
               ui_->Command9, ui_->Command1});
}

void frmProcess::ConnectHandlers() {
  QTabBar* strip = ui_->SSTab1->tabBar();
  // The tab is made current first because SSTab1_Click reads the current index. A click on the tab
  // already in front emits no currentChanged, so this handler is what brings that tab's text back.
  // A click on another tab sets the same text twice, which changes nothing. The index is -1 when
  // the click misses the tabs.
  connect(strip, &QTabBar::tabBarClicked, this, [this](int index) {
    if (index >= 0) ui_->SSTab1->setCurrentIndex(index);
    SSTab1_Click();
  });
  connect(strip, &QTabBar::tabBarDoubleClicked, this, [this](int) { SSTab1_Click(); });
  // A tab chosen with the keys (arrows, Ctrl+Tab) counts as clicked.
  connect(ui_->SSTab1, &QTabWidget::currentChanged, this, [this] { SSTab1_Click(); });

  connect(ui_->Command1, &QPushButton::clicked, this, &frmProcess::Command1_Click);
  const std::pair<QPushButton*, const ViewerButton*> viewers[] = {{ui_->Command2, &kExcelButton},
                                                                  {ui_->Command3, &kNetscapeButton},
                                                                  {ui_->Command4, &kLotusButton},
                                                                  {ui_->Command5, &kIeButton}};
  // The lambda copies the viewer pointer, so it does not depend on the local table, which ends
  // with this method.
  for (const auto& [button, viewer] : viewers)
    connect(button, &QPushButton::clicked, this, [this, viewer] { ViewerClick(*viewer); });
  connect(ui_->Command6, &QPushButton::clicked, this, &frmProcess::Command6_Click);
  connect(ui_->Command7, &QPushButton::clicked, this, [this] { CustomClick(Text_Report_Name); });
  connect(ui_->Command8, &QPushButton::clicked, this, [this] { CustomClick(Html_Report_Name); });
  connect(ui_->Command9, &QPushButton::clicked, this, &frmProcess::Command9_Click);

  const std::pair<QAction*, HelpBox (*)()> help_menus[] = {{ui_->mnuSpreadsheets, SpreadsheetsHelp},
                                                           {ui_->mnuWeb_Browsers, WebBrowsersHelp},
                                                           {ui_->mnuCustom_Apps, CustomAppsHelp},
                                                           {ui_->mnuHelp, TaskCompleteHelp}};
  // The help function is kept as a pointer and called when the menu is chosen, so each text is
  // built on demand. A new entry needs a function that takes no arguments and returns a HelpBox.
  for (const auto& [menu, help] : help_menus)
    connect(menu, &QAction::triggered, this,
            [this, help] { ShowHelp(windows_.app().boxes, help()); });
  connect(ui_->mnuAbout, &QAction::triggered, this, [this] { windows_.ShowAbout(); });
}

// Passes this object as the view, so SetDirectoryBoxes, SetStatus, ShowProgress and Warn can be
// called before Load returns. The controls must therefore be set up already, which the constructor
// sees to.
Status frmProcess::Load() {
  AppContext& app = windows_.app();
  return InventoryRun(app.exec, *this, app.program_dir);
}

void frmProcess::SetDirectoryBoxes(const std::string& text) {
  for (const Tab& tab : Tabs()) tab.directory_box->setText(ShownName(text));
}

void frmProcess::SetStatus(const std::string& text) {
  ui_->Text1_1->setPlainText(Shown(text));
  FitTextToBox(ui_->Text1_1, kStatusPoints, kStatusLeastPoints);
}

// The Please Stand By window stays until this window is on the screen in its
// place: Windows::ShowProcess hides it then.
void frmProcess::HideNotice() {}

// Keeps one text: a later call replaces the earlier one.
void frmProcess::Warn(const std::string& text) { warning_ = text; }

void frmProcess::ShowProgress(long entries) {
  if (frmNotice* notice = windows_.notice()) notice->ShowCount(entries);
}

std::string frmProcess::StatusText() const { return Bytes(ui_->Text1_1->toPlainText()); }

// The current index is -1 when no tab is current; the status then stays as it is.
void frmProcess::SSTab1_Click() {
  const std::array<Tab, 3> tabs = Tabs();
  const int index = ui_->SSTab1->currentIndex();
  if (index >= 0 && index < std::ssize(tabs)) SetStatus(tabs[index].status);
}

// The check's outcome picks the status text: a failure shows its message, a nonzero App_Found
// starts the viewer, and zero shows the button's own not_found text. App_Found is read only after
// the check has succeeded. An empty answer from LaunchViewer leaves the status alone. The notice
// is taken down at the end in all three cases.
void frmProcess::ViewerClick(const ViewerButton& button) {
  Windows& windows = windows_;
  AppContext& app = windows.app();
  windows.ShowNotice();  // up before this window hides, so that one is always on the screen
  hide();
  Status s = button.check(app.exec);
  windows.ShowAgain(this);
  windows.ShowNotice();
  if (!s.ok()) {
    SetStatus(s.message());
  } else if (SharedState().App_Found != 0) {
    const std::string said = LaunchViewer(app.exec, button);
    if (!said.empty()) SetStatus(said);
  } else {
    SetStatus(button.not_found);
  }
  windows.HideNotice();
}

// The prompt is set before the launch and stays unless the launch proves itself: the status is ok,
// both the file name and the directory of the app are set, and the last run succeeded. A failed
// launch shows a message box and also leaves the prompt.
void frmProcess::CustomClick(const char* report) {
  SetStatus("Select a Custom App first.");
  AppContext& app = windows_.app();
  Status s = LaunchCustomApp(app.exec, report);
  if (!s.ok()) {
    app.boxes.Show(s.message(), "", kStyleExclamation);
  } else if (const Shared_State& st = SharedState(); !st.App_File_Name.empty() &&
                                                     !st.App_Dir.empty() &&
                                                     app.exec.runner.last().succeeded()) {
    SSTab1_Click();  // it started: the tab's own guidance replaces the prompt to select one
  }
}

// A failed clean-up is reported but does not keep the program from ending. The clean-up has to
// come before End.
void frmProcess::Command1_Click() {
  Windows& windows = windows_;
  AppContext& app = windows.app();
  Status s = CleanUpScratch(app.exec);
  if (!s.ok()) app.boxes.Show(s.message(), "", kStyleExclamation);
  windows.End();
}

// The request is added to the end of what the status box already shows, so the earlier text stays
// readable.
void frmProcess::Command6_Click() {
  SetStatus(StatusText() + "Please select either TEXT or HTML.");
  windows_.ShowFileSel();
}

void frmProcess::Command9_Click() {
  Windows& windows = windows_;
  windows.ShowFileIO();  // up before this window goes, so that one is always on the screen
  close();
}

}  // namespace tabulon
