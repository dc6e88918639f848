#pragma once

#include <QString>
#include <QStringList>

class QLineEdit;
class QWidget;

// Texts the user typed, shown where Qt reads "&" as the mark of a keyboard
// shortcut (menu items, tabs, check boxes): "R&D" must show as "R&D", not
// as "RD" with an underlined D.
QString LiteralAmpersands(const QString& text);
// The text as typed, back from a caption made by LiteralAmpersands.
QString WithoutDoubledAmpersands(const QString& caption);

// The width in pixels a window needs for the window manager to show its
// whole title: the title in a bold title-bar font, with room for the
// window's icon and its three buttons.
int TitleBarWidth(const QWidget* window, const QString& title);

// A read-only box whose ends are covered by other controls (the spinners on
// the ends of a date box): its text is laid out between them, `left` and
// `right` pixels in from its edges, in a font made smaller than designed
// where the widest of `samples` would not fit there.
void FitTextBetween(QLineEdit* box, int left, int right, const QStringList& samples);
