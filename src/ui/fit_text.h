#pragma once

#include <QFontMetrics>
#include <QString>
#include <QStringList>
#include <string>

class QLabel;
class QTextEdit;
class QWidget;

namespace tabulon {

// `text` broken into lines no wider than `width` pixels: each line as long
// as fits, broken after its last backslash or blank where it has one (unless
// `at_separators` is false), else between two characters. Never an empty
// list for a non-empty text.
QStringList WrapText(const QString& text, const QFontMetrics& metrics, int width,
                     bool at_separators = true);

// A path shown in at most `lines` lines of `width` pixels. The whole path,
// broken after backslashes, when it fits; otherwise its middle gives way to
// an ellipsis ("c:\My Documents\Re…\Reports 1997"), so that its start and
// the last folder's own name stay visible. A last name too long for that
// takes the room of the start ("…\Reports 1997"), and one too long even so
// loses its middle too.
QStringList FitPath(const QString& path, const QFontMetrics& metrics, int width, int lines);

// Shows a DOS path in a label as FitPath fits it into the label's contents,
// with the whole path as the label's tooltip and accessible name. Control characters in names
// show as U+FFFD (see ShownName).
void ShowPath(QLabel* label, const std::string& dos_path);

// Makes a one-line text fit a widget's width: lowers the widget's font size
// (in quarter points, down to 5 points) until `text` is no wider.
void FitFontToWidth(QWidget* widget, const QString& text, int width);

// Shows all of a multi-line box's text where it can: the largest font from
// `points` down, in quarter points to `min_points`, at which the wrapped
// text fits the box's height. A text too long even then keeps the smallest
// font and gets a scroll bar; its whole text is the box's tooltip.
void FitTextToBox(QTextEdit* box, double points, double min_points);

}  // namespace tabulon
