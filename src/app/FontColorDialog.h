#pragma once

#include "state/Dialogs.h"

#include <QDialog>
#include <QFont>

class QComboBox;
class QFontDialog;

// The program's font dialog: Qt's choice of family, style, size and effects,
// with the colour box the Font/Color command has always offered beside the
// effects (the sixteen basic colours, the colour it started with, and any
// other through the colour dialog).
//
// A font the desktop does not have ("Arial" where it is not installed) is
// shown as the nearest one the dialog knows. What the user leaves as it was
// comes back as it started, so OK on an unchanged dialog never rewrites a
// stored font.
class FontColorDialog : public QDialog {
    Q_OBJECT
public:
    FontColorDialog(const CalendarFont& start, bool withColor, QWidget* parent = nullptr);

    CalendarFont Choice() const;

    QFontDialog* FontPart = nullptr;
    QComboBox* ColorBox = nullptr; // null without a colour

private:
    void ColorChosen(int index);
    // Selects `color`, adding it to the list first when it is not there.
    void ShowColor(qint32 color);

    CalendarFont start_;
    QFont shown_; // the font part as it showed `start_`
    int otherIndex_ = -1;
    int lastIndex_ = 0;
};
