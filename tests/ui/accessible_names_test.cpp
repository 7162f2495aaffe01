#include <QAccessible>
#include <QLabel>
#include <QTabWidget>

#include "ui/frm_about.h"
#include "ui/frm_file_io.h"
#include "ui/frm_file_sel.h"
#include "ui/frm_notice.h"
#include "ui/frm_process.h"
#include "ui/window_fixture.h"

namespace tabulon::testing {
namespace {

using AccessibleNames = UiTest;

// Roles that only hold or frame other elements: a screen reader passes
// over them, and they need no name of their own.
bool IsContainer(QAccessible::Role role) {
  switch (role) {
    case QAccessible::Client:
    case QAccessible::Pane:
    case QAccessible::Grouping:
    case QAccessible::Border:
    case QAccessible::MenuBar:
    case QAccessible::ScrollBar:
    case QAccessible::Window:
    case QAccessible::LayeredPane:
      return true;
    default:
      return false;
  }
}

// Every element under `iface` that a screen reader reads out and whose name
// is empty, as "role objectName".
void Unnamed(QAccessibleInterface* iface, std::vector<std::string>* out) {
  if (!iface) return;
  if (!IsContainer(iface->role()) && iface->text(QAccessible::Name).trimmed().isEmpty()) {
    QObject* o = iface->object();
    out->push_back(std::to_string(iface->role()) + " " +
                   (o ? o->objectName().toStdString() : std::string("(item)")));
  }
  for (int i = 0; i < iface->childCount(); ++i) Unnamed(iface->child(i), out);
}

// The text of the label tied to `control`, or "".
std::string TiedLabel(QWidget* control) {
  for (QLabel* label : control->window()->findChildren<QLabel*>())
    if (label->buddy() == control) return label->text().toStdString();
  return "";
}

// The name of what a screen reader says labels `control`, or "".
std::string LabelledBy(QWidget* control) {
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(control);
  for (const auto& [other, relation] : iface->relations(QAccessible::Label))
    return other->text(QAccessible::Name).toStdString();
  return "";
}

TEST_F(AccessibleNames, EveryControlOfEveryWindowHasAName) {
  const EveryWindow open = OpenEveryWindow();
  QWidget* all[] = {open.io, open.process, open.sel, open.about, windows->ShowNotice()};
  for (QWidget* window : all) {
    ASSERT_NE(window, nullptr);
    SCOPED_TRACE(window->objectName().toStdString());
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(window);
    EXPECT_EQ(read->role(), QAccessible::Window);
    EXPECT_EQ(read->text(QAccessible::Name), window->windowTitle());
    // Every tab of the Task Complete window, so that each one's controls are read.
    auto* tabs = window->findChild<QTabWidget*>("SSTab1");
    for (int tab = 0; tab < (tabs ? tabs->count() : 1); ++tab) {
      if (tabs) tabs->setCurrentIndex(tab);
      std::vector<std::string> unnamed;
      Unnamed(QAccessible::queryAccessibleInterface(window), &unnamed);
      EXPECT_TRUE(unnamed.empty()) << ::testing::PrintToString(unnamed);
    }
  }
}

TEST_F(AccessibleNames, LabelsNameTheirControlsAndPicturesAreNamed) {
  const auto [io, process, sel, about] = OpenEveryWindow();
  ASSERT_NE(process, nullptr);
  ASSERT_NE(sel, nullptr);
  struct Case {
    QWidget* window;
    const char* control;
    const char* name;   // what a screen reader calls it
    const char* label;  // the label it is tied to, or ""
  };
  const Case cases[] = {
      {io, "dirDirectory", "Directory", "Directory:"},
      {io, "drvDrive", "Drive", "Drive:"},
      {io, "picLogo", "Tabulon logo", ""},
      {io, "Label2(1)", "trade mark", ""},
      {io, "lblDirName", "c:\\", ""},
      {sel, "txtFileName", "File Name", "File Name:"},
      {sel, "filFiles", "Files", ""},
      {sel, "cboFileType", "File Type", "File Type:"},
      {sel, "dirDirectory", "Directories", "Directories:"},
      {sel, "drvDrive", "Drive", "Drive:"},
      {sel, "Label2(1)", "trade mark", ""},
      {process, "Text1(1)", "Status", ""},
      {process, "Text2", "Selected Directory", ""},
      {process, "Command6", "Select Application", ""},
      {process, "Label9", "Step 1: select the application", ""},
      {process, "Picture1", "Tabulon logo", ""},
      {process, "Label2(1)", "trade mark", ""},
      {about, "Label2", "trade mark", ""},
      {about, "Picture1", "Tabulon logo", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window->objectName().toStdString() + " " + c.control);
    QWidget* control = Find(c.window, c.control);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->accessibleName().toStdString(), c.name);
    EXPECT_EQ(TiedLabel(control), c.label);
  }
  // On Linux a drop-down list reads its value as its name (the label comes
  // through the relation above); every other control reads its own name.
  EXPECT_EQ(LabelledBy(Find(io, "drvDrive")), "Drive:");
  EXPECT_EQ(LabelledBy(Find(sel, "cboFileType")), "File Type:");
  EXPECT_EQ(LabelledBy(Find(sel, "txtFileName")), "File Name:");
  QAccessibleInterface* drive = QAccessible::queryAccessibleInterface(Find(io, "drvDrive"));
  EXPECT_EQ(drive->text(QAccessible::Value).toStdString().substr(0, 2), "c:");
  QAccessibleInterface* status = QAccessible::queryAccessibleInterface(Find(process, "Text1(1)"));
  EXPECT_EQ(status->text(QAccessible::Name).toStdString(), "Status");
  EXPECT_EQ(status->text(QAccessible::Value).toStdString(),
            "Activate a Spreadsheet...Please select either TEXT or HTML.");
}

}  // namespace
}  // namespace tabulon::testing
