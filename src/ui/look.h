#pragma once

// Where a window's look lives. Its .ui form (frm_*.ui) owns the controls:
// their names, classes, places and sizes, their captions, and the size of
// the window itself (uic takes only the size from the form's geometry, not
// its place). The window's constructor (frm_*.cpp) owns everything else,
// through the helpers below, so that the windows share one set of colours
// and fonts: window flags and the window's place on the screen, colours,
// fonts, alignment, frames, texts shared by several windows (kCopyright),
// the Enter key and the Tab order. To move or resize a control or change
// its caption, edit the .ui; to change how it looks, the constructor.

#include <QColor>
#include <QString>

class QLabel;
class QWidget;

namespace tabulon {

inline const QColor kCyan(0, 255, 255);
inline const QColor kLightCyan(128, 255, 255);
inline const QColor kLightGreen(192, 255, 192);
inline const QColor kGreen(0, 255, 0);
inline const QColor kYellow(255, 255, 0);
inline const QColor kRed(255, 0, 0);

// Sets a widget's font: Arial (Liberation Sans on Linux) unless `family` is
// given, at a point size that may be fractional.
void SetFont(QWidget* w, double points, bool bold, bool italic = false,
             const QString& family = "Arial");

// Fills a widget's background with a colour; a drop-down list's open list
// takes the same colour.
void SetBackground(QWidget* w, const QColor& colour);

// Shows a label's text, the line naming the maker that the form gives it,
// bold italic in a script font (Dancing Script, else another cursive one the
// system has), made smaller if need be so that the whole line fits the
// label's width.
void ShowMakerLine(QLabel* label);

// Puts the small trade-mark label `mark` ("TM") just after `word` ("Maker")
// in `title`, a sibling label, where the title's font, width, wrapping and
// alignment draw that word: raised to the top of the capitals, so that it
// never runs into the character after the word. Call it once both fonts are
// set.
void PlaceTradeMark(QLabel* title, QLabel* mark, const QString& word);

// Gives a window its icon and puts it at its place on the screen. A main
// window also grows by its menu bar, so that its client area keeps the size
// the form gives it.
void PlaceWindow(QWidget* window, int x, int y);

// Gives controls of a control array their indexed names: the form names
// them "Text1_1" (uic needs identifiers), the program "Text1(1)".
void UseArrayNames(QWidget* window);

// Shows the program's 32 x 32 picture in a label.
void ShowLogo(QWidget* label, bool border);

// The copyright notice (the About window, the Task Complete title) and the
// About window's home page line.
inline constexpr const char* kCopyright = "Copyright (c) the Tabulon developers. Free software.";
inline constexpr const char* kHomePage = "Home page: see the README";

}  // namespace tabulon
