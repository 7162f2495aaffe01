#pragma once

#include <initializer_list>

class QPushButton;
class QWidget;

namespace tabulon {

// Gives a window the Enter key of a dialog: Return or Enter (also on the
// keypad) presses the push button that has the focus, and from any other
// control of the window `default_button`, when one is given. A control's own
// use of Enter (the directory list's opening of an entry) gives way to it.
void UseEnterKey(QWidget* window, QPushButton* default_button);

// Gives a window the Escape key of a dialog: Escape presses `button` from any
// control of the window. In an open drop-down list Escape only closes the
// list, and the window stays as it was.
void UseEscapeKey(QWidget* window, QPushButton* button);

// Sets the Tab order of a window's controls: Tab goes from each to the next,
// Shift+Tab back, and from the last on to the first.
void SetTabOrder(std::initializer_list<QWidget*> controls);

}  // namespace tabulon
