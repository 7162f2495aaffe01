/*
 * Fits text into a given room in two ways: paths keep their font and are broken or shortened,
 * other texts keep their words and get a smaller font. For paths, WrapText does the breaking, Fits
 * counts its lines, FitPath looks for the longest form that passes, and ShowPath measures the
 * label and fills it. Sizes are read at the time of the call, so a resized or restyled control
 * needs a new call.
 */
#include "ui/fit_text.h"

#include <QAbstractTextDocumentLayout>
#include <QLabel>
#include <QTextDocument>
#include <QTextEdit>

#include "ui/bytes_text.h"

namespace tabulon {
namespace {

const QString kEllipsis(QChar(0x2026));

bool Fits(const QString& text, const QFontMetrics& metrics, int width, int lines) {
  return WrapText(text, metrics, width).size() <= lines;
}

}  // namespace

QStringList WrapText(const QString& text, const QFontMetrics& metrics, int width,
                     bool at_separators) {
  QStringList lines;
  qsizetype pos = 0;
  const qsizetype n = text.size();
  while (pos < n) {
    // The longest piece from pos that fits, at least one character.
    qsizetype lo = pos + 1, hi = n;
    // Bisection in which lo is the end taken so far and hi the furthest still possible. With
    // "abcdef" and room for four letters, lo 1 and hi 6 try 4 (fits), then 5 (too wide), and end
    // at 4. Starting lo at pos + 1 makes even a width of zero move on by one character, so the
    // outer loop ends.
    while (lo < hi) {
      // Rounded up: with lo 3 and hi 4, rounding down would try 3 for ever.
      qsizetype mid = (lo + hi + 1) / 2;
      if (metrics.horizontalAdvance(text.mid(pos, mid - pos)) <= width)
        lo = mid;
      else
        hi = mid - 1;
    }
    qsizetype end = lo;
    if (end < n && at_separators) {
      // Goes back to the last separator, which stays on the upper line: if 13 characters of
      // "c:\Archive\Data" fit, the line becomes "c:\Archive\". A separator at pos itself does not
      // count, so "\name" is not cut down to a lone backslash.
      for (qsizetype i = end - 1; i > pos; --i) {
        if (text[i] == QChar('\\') || text[i] == QChar(' ')) {
          end = i + 1;
          break;
        }
      }
    }
    lines << text.mid(pos, end - pos);
    pos = end;
  }
  return lines;
}

QStringList FitPath(const QString& path, const QFontMetrics& metrics, int width, int lines) {
  lines = std::max(lines, 1);
  if (Fits(path, metrics, width, lines)) return WrapText(path, metrics, width);
  const qsizetype last = path.lastIndexOf(QChar('\\'));
  const qsizetype keep_min = std::min<qsizetype>(3, path.size());  // "c:\"
  // False for a path such as "c:\name", whose last backslash is at 2: there is no folder between
  // root and name to leave out.
  if (last >= keep_min) {
    const QString tail = path.mid(last);  // "\name"
    auto candidate = [&](qsizetype k) { return path.left(k) + kEllipsis + tail; };
    // The bisection below takes lo as known to fit, so the shortest candidate is tested first. For
    // "c:\Docs\Old\Jan" that is "c:\…\Jan"; a k of 5 gives "c:\Do…\Jan".
    if (Fits(candidate(keep_min), metrics, width, lines)) {
      qsizetype lo = keep_min, hi = last;
      while (lo < hi) {
        qsizetype mid = (lo + hi + 1) / 2;
        if (Fits(candidate(mid), metrics, width, lines))
          lo = mid;
        else
          hi = mid - 1;
      }
      return WrapText(candidate(lo), metrics, width);
    }
  }
  // The last name is long: it keeps the room, without the drive; if it is
  // too long even so, the lines that fit, then the rest with its middle
  // elided on the last line.
  const QString shortest = last >= keep_min ? kEllipsis + path.mid(last) : path;
  if (Fits(shortest, metrics, width, lines)) return WrapText(shortest, metrics, width);
  // Broken at any character, so that no line gives up room to a separator when room is already
  // short.
  QStringList wrapped = WrapText(shortest, metrics, width, false);
  QStringList out = wrapped.mid(0, lines - 1);
  out << metrics.elidedText(wrapped.mid(lines - 1).join(QString()), Qt::ElideMiddle, width);
  return out;
}

void ShowPath(QLabel* label, const std::string& dos_path) {
  const QString shown = ShownName(dos_path);
  const QFontMetrics metrics(label->font());
  const QRect room = label->contentsRect();
  // Stored in the label, so that the width below subtracts the real indent and not the -1 that
  // stands for "automatic".
  if (label->indent() < 0)  // what QLabel would take: half an "x" inside a frame
    label->setIndent(label->frameWidth() > 0 ? metrics.horizontalAdvance(QChar('x')) / 2 : 0);
  const int width = room.width() - label->indent() - 2 * label->margin() - 1;
  const int lines = std::max(1, room.height() / metrics.lineSpacing());
  // The line breaks are already in the text; the label's own wrapping could add others.
  label->setWordWrap(false);
  label->setText(FitPath(shown, metrics, width, lines).join(QChar('\n')));
  label->setToolTip(shown);
  label->setAccessibleName(shown);
}

void FitFontToWidth(QWidget* widget, const QString& text, int width) {
  QFont font = widget->font();
  // A font sized in pixels reports a point size of -1 and is left as it is.
  while (font.pointSizeF() > 5 && QFontMetrics(font).horizontalAdvance(text) > width)
    font.setPointSizeF(font.pointSizeF() - 0.25);
  widget->setFont(font);
}

void FitTextToBox(QTextEdit* box, double points, double min_points) {
  QTextDocument* document = box->document();
  // The box's inside, as the viewport will have it once the box is laid out.
  const int room = box->contentsRect().height();
  // The height depends on where lines wrap, so the width must be set before any height is read.
  document->setTextWidth(box->contentsRect().width());
  QFont font = box->font();
  for (double size = points;; size -= 0.25) {
    font.setPointSizeF(size);
    document->setDefaultFont(font);
    // The second test stops before a step below the minimum: from 8 down to 7.5 the sizes tried
    // are 8, 7.75 and 7.5. The document keeps the last font tried.
    if (document->size().height() <= room || size - 0.25 < min_points) break;
  }
  // Measured again because the loop can end on a fit or on the minimum size.
  const bool fits = document->size().height() <= room;
  box->setVerticalScrollBarPolicy(fits ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
  box->setToolTip(fits ? QString() : document->toPlainText());
}

}  // namespace tabulon
