#pragma once

#include <QRect>
#include <QString>
#include <QtGlobal>

class QWidget;
class RichTextBox;
class QTextCharFormat;

// Small helpers the view pages share for their controls: placing in twips,
// desktop colours, tab stops and formatted label texts.

// Places a widget by a rectangle in twips (relative to its parent) and
// remembers that rectangle, so that later placements can be computed from
// the numbers of the layout in twips instead of rounded pixels.
void PlaceTwips(QWidget* widget, int left, int top, int width, int height);
void PlaceTwips(QWidget* widget, const QRect& twips);
// The rectangle last given to PlaceTwips (or the pixel geometry converted
// when the widget was never placed that way).
QRect TwipsGeometry(const QWidget* widget);
// Only one side changed, the rest kept.
void SetTwipsWidth(QWidget* widget, int width);
void SetTwipsHeight(QWidget* widget, int height);

// Background (and for text boxes the text area) in a desktop colour number.
void SetBackground(QWidget* widget, qint32 color);
qint32 Background(const QWidget* widget);

// Whether the Tab key visits the box; a box outside the tab order still
// takes the focus when clicked.
void SetTabStop(QWidget* widget, bool tabStop);
bool IsTabStop(const QWidget* widget);

// A rich-text box used as a cell of a view: a vertical scroll bar only when
// the text overflows, Tab moves on, no undo history for what the program
// writes into it.
RichTextBox* CreateCellBox(QWidget* parent, const QString& name);
// A rich-text box used as a label (date boxes, day numbers, headings): it
// never takes the focus itself.
RichTextBox* CreateLabelBox(QWidget* parent, const QString& name);

// Replaces the whole text of a box by `text` in `format`, in one paragraph
// with `alignment` (0 left, 1 right, 2 centre); the caret ends at position 0
// with nothing selected.
void SetFormattedText(RichTextBox* box, const QString& text, const QTextCharFormat& format,
                      int alignment);
// A day text shown from the calendar: a box that shows exactly `rtf` already
// (put there by ShowRtf and not changed since) is left alone, so that
// showing the same days again costs no decoding.
void ShowRtf(RichTextBox* box, const QString& rtf);
// Empties a box (nothing happens to one that is empty).
void ClearText(RichTextBox* box);

// Empties a box; what is typed next gets `format`.
void ClearWithFormat(RichTextBox* box, const QTextCharFormat& format);

// "Name(3)": the object name of element `index` of a control array.
QString ArrayName(const char* name, int index);
