/*
 * Builds a panel's date label, hidden key box, text box and button on the parent, then colours and
 * places them in twips from the view geometry. LayOut applies the colours from state and then
 * calls Place, and a resize can run Place alone. ShowDate sets the panel's day.
 */
#include "views/EditPanel.h"

#include "controls/DesktopColor.h"
#include "controls/RichTextBox.h"
#include "state/AppState.h"
#include "state/StateOperations.h"
#include "store/DateKeys.h"
#include "views/ViewControls.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

EditPanel::EditPanel(AppState& state, QWidget* parent, const QString& prefix,
                     const QString& buttonName)
    : state_(state) {
    DateBox = new QLabel(parent);
    DateBox->setObjectName(prefix + QStringLiteral("EditDateBox"));
    DateBox->setAlignment(Qt::AlignCenter);
    DateBox->setFont(QFont(QStringLiteral("MS Sans Serif"), 12));

    File = new QLineEdit(parent);
    File->setObjectName(prefix + QStringLiteral("EditFile"));
    // Never shown; ShowDate writes the day's key here.
    File->hide();

    TextBox = CreateCellBox(parent, prefix + QStringLiteral("EditTextBox"));
    TextBox->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    Button = new QPushButton(QStringLiteral("Save Changes"), parent);
    Button->setObjectName(buttonName);
    SetTabStop(Button, false);
}

void EditPanel::LayOut(const ViewGeometry& g) {
    QPalette p = DateBox->palette();
    // The date is drawn in the active cell colour on the date header colour.
    p.setColor(QPalette::WindowText, DesktopColor::toQColor(state_.Colors.ActiveCellColor));
    DateBox->setPalette(p);
    SetBackground(DateBox, state_.Colors.DateHeaderColor);
    SetBackground(TextBox, state_.Colors.EditAreaColor);
    Place(g);
}

void EditPanel::Place(const ViewGeometry& g) {
    const int dateHeight = 400;
    PlaceTwips(DateBox, 120, 120, g.editWidth, dateHeight);
    // Text top is 640 twips; with tabHeight 6000 and tabRowHeight 400, height is 6000 - 1920 =
    // 4080, ending at 4720.
    PlaceTwips(TextBox, 120, 240 + dateHeight, g.editWidth,
               g.tabHeight - (1120 + dateHeight + g.tabRowHeight));
    // A new margin lays the whole text out again: only when it changed.
    if (TextBox->RightMargin() != g.textRightMargin)
        TextBox->SetRightMargin(g.textRightMargin);
    // Same numbers give top 6000 - 1160 = 4840: a 120-twip gap below the text box.
    PlaceTwips(Button, 120, g.tabHeight - (g.tabRowHeight + 360 + 400), g.editWidth, 400);
}

void EditPanel::ShowDate(const QDate& date) {
    // Kept for Date() and Cell(); the text box itself is not touched.
    date_ = date;
    File->setText(MakeDateKey(date));
    DateBox->setText(DateLabel(date));
}
