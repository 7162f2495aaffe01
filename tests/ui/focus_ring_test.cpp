/*
 * Checks that the control with the keyboard focus carries a black and white ring, both as the ring
 * object reports it and as the pixels show it. Edge() takes a picture of the whole window, samples
 * the middle of each side of the control and answers with a short text, so a failure prints the
 * colors it met. One test moves the focus through controls of four windows; the other presses
 * viewer buttons and expects focus and ring to stay.
 */
#include <QImage>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include "ui/focus_ring.h"
#include "ui/frm_about.h"
#include "ui/frm_file_io.h"
#include "ui/frm_file_sel.h"
#include "ui/frm_process.h"
#include "ui/window_fixture.h"

namespace tabulon::testing {
namespace {

using FocusRingTest = UiTest;

// What the window shows around `control` (the current tab, on a tab
// strip), read from a picture of the whole window: "ring" when its edge is
// black with white inside wherever no other control lies over it, else what
// was found there.
std::string Edge(QWidget* control) {
  QRect around = control->rect();
  if (auto* strip = qobject_cast<QTabBar*>(control)) around = strip->tabRect(strip->currentIndex());
  // The controls after it among its siblings lie over it.
  QRegion uncovered(control->rect());
  // Qt stacks child widgets in the order of the parent's list, later ones on top, so only entries
  // after the control can hide part of it. Their geometry is in the parent's coordinates and is
  // shifted by the control's position into its own.
  const QObjectList& siblings = control->parentWidget()->children();
  for (qsizetype i = siblings.indexOf(control) + 1; i < siblings.size(); ++i)
    if (auto* w = qobject_cast<QWidget*>(siblings[i]); w && w->isVisible() && !w->isWindow())
      uncovered -= w->geometry().translated(-control->pos());
  const QPoint offset = control->mapTo(control->window(), QPoint(0, 0));
  around.translate(offset);
  const QImage shot = control->window()->grab().toImage();
  const int mid_y = around.center().y(), mid_x = around.center().x();
  const struct {
    QPoint black, white;
  } sides[] = {
      {{around.left(), mid_y}, {around.left() + FocusRing::kBlack, mid_y}},
      {{around.right(), mid_y}, {around.right() - FocusRing::kBlack, mid_y}},
      {{mid_x, around.top()}, {mid_x, around.top() + FocusRing::kBlack}},
      {{mid_x, around.bottom()}, {mid_x, around.bottom() - FocusRing::kBlack}},
  };
  // The first point of a pair is the outermost pixel; the second lies kBlack pixels further in,
  // the first one past a black band of that width. If kBlack were 2 and left() 10, columns 10 and
  // 11 would be black and column 12 would be read for white.
  for (const auto& side : sides) {
    // The points are in window coordinates but the region is in the control's, hence the
    // subtraction.
    if (!uncovered.contains(side.black - offset)) continue;  // the next button lies over it
    const QColor black = shot.pixelColor(side.black), white = shot.pixelColor(side.white);
    if (black != Qt::black || white != Qt::white)
      return "edge " + black.name().toStdString() + ", inside " + white.name().toStdString();
  }
  return "ring";
}

TEST_F(FocusRingTest, TheControlWithTheKeyboardShowsItOnEveryBackground) {
  const auto [io, process, sel, about] = OpenEveryWindow();
  ASSERT_NE(process, nullptr);
  ASSERT_NE(sel, nullptr);
  struct Case {
    QWidget* window;
    int tab;  // the Task Complete window's current tab, or -1
    const char* control;
  };
  const Case cases[] = {
      {io, -1, "dirDirectory"}, {io, -1, "drvDrive"},      {io, -1, "cmdOK"},
      {io, -1, "cmdCancel"},    {sel, -1, "txtFileName"},  {sel, -1, "filFiles"},
      {sel, -1, "cboFileType"}, {sel, -1, "dirDirectory"}, {sel, -1, "drvDrive"},
      {sel, -1, "cmdOK"},       {sel, -1, "cmdCancel"},    {process, 0, "SSTab1"},
      {process, 0, "Command2"}, {process, 0, "Command4"},  {process, 0, "Text2"},
      {process, 1, "SSTab1"},   {process, 1, "Command5"},  {process, 1, "Command3"},
      {process, 1, "Text3"},    {process, 2, "SSTab1"},    {process, 2, "Command6"},
      {process, 2, "Command7"}, {process, 2, "Command8"},  {process, 2, "Text4"},
      {process, 0, "Text1(1)"}, {process, 0, "Command9"},  {process, 0, "Command1"},
      {about, -1, "cmdOK"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window->objectName().toStdString() + " tab " + std::to_string(c.tab) + " " +
                 c.control);
    // The page must be current first, since a control on a hidden page cannot hold the focus.
    if (c.tab >= 0) Find<QTabWidget>(c.window, "SSTab1")->setCurrentIndex(c.tab);
    Activate(c.window);
    QWidget* control = Find(c.window, c.control);
    // The strip inside the tab widget takes the focus, so the comparisons below need it and not
    // its container.
    if (auto* tabs = qobject_cast<QTabWidget*>(control)) control = tabs->tabBar();
    control->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), control);
    ASSERT_NE(TheFocusRing(), nullptr);
    EXPECT_EQ(TheFocusRing()->control(), control);
    EXPECT_TRUE(TheFocusRing()->isVisible());
    EXPECT_EQ(Edge(control), "ring");
  }
}

TEST_F(FocusRingTest, AViewerButtonKeepsTheRingAfterItIsPressed) {
  prefix.Dir("data");
  InventoryOf("c:\\data");
  frmProcess* process = windows->process();
  ASSERT_NE(process, nullptr);
  for (const char* button : {"Command2", "Command4"}) {  // found, and not found
    SCOPED_TRACE(button);
    // Only the second pass runs without viewers, so the first press starts a program and the
    // second finds none.
    if (std::string(button) == "Command4") prefix.RemoveViewers();
    Activate(process);
    QWidget* viewer = Find(process, button);
    Press(viewer, Qt::Key_Space);
    Settle();
    EXPECT_TRUE(process->isVisible());
    EXPECT_TRUE(QTest::qWaitForWindowActive(process));
    EXPECT_EQ(QApplication::focusWidget(), viewer);
    EXPECT_EQ(TheFocusRing()->control(), viewer);
    EXPECT_EQ(Edge(viewer), "ring");
  }
  EXPECT_EQ(process->StatusText(), "Lotus 1-2-3 not found on C: Drive.");
}

}  // namespace
}  // namespace tabulon::testing
