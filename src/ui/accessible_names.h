#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace tabulon {

// What a screen reader says for the controls of a window. Captions stay as
// they are; only the names that are read out are set here.

// Ties `label` to the control it names: the label becomes the control's
// buddy (so the control is "labelled by" it) and the control's accessible
// name is the label's text without its closing colon ("Drive:" gives
// "Drive"). A drop-down list's list of entries gets the same name.
void TieLabel(QLabel* label, QWidget* control);

// Names a control that has no label of its own by what it is for.
void NameControl(QWidget* control, const QString& name);

// Names each drop-down menu of a window's menu bar by its title ("&Help"
// gives "Help").
void NameMenus(QWidget* window);

// From now on a screen reader takes a window built on a plain widget (About,
// Please Stand By) for a window, named by its caption, as it does the
// windows with a menu bar, not for a nameless filler. Calling it again does
// nothing more.
void ReadPlainWindowsAsWindows();

// Names a picture of the program's icon.
void NameLogo(QWidget* picture);

// Names the small "TM" beside a title, so that it is read as "trade mark",
// not as two letters.
void NameTradeMark(QLabel* label);

}  // namespace tabulon
