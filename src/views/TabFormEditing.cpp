// The view window's part of editing and locks: where the colours and the
// focus go when the lock is taken or given back, and the end of a wait for
// it. (The rest of TabForm is in TabForm.cpp and TabFormNavigation.cpp.)
#include "views/TabForm.h"

#include "controls/RichTextBox.h"
#include "state/AppState.h"
#include "views/DayPage.h"
#include "views/EditPanel.h"
#include "views/MonthPage.h"
#include "views/ViewControls.h"
#include "views/WeekPage.h"
#include "views/YearPage.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QPushButton>
#include <QTextCursor>

#include <algorithm>

namespace {

enum Page { WeekPageIndex = 1 };

} // namespace

void TabForm::ShowLockColors(bool locking) {
    if (locking)
        day_->ShowToDoRowsUnselected();
    const auto k = static_cast<std::size_t>(std::clamp(state_.Edit.MonthEditCell, 0, 41));
    SetBackground(month_->MonthDateBox[k],
                  locking ? state_.Colors.DateHeaderColor : state_.Colors.ActiveDateColor);
    SetBackground(month_->MonthTextBox[k],
                  locking ? state_.Colors.EditAreaColor : state_.Colors.ActiveCellColor);
    for (EditPanel* panel : {&day_->DayEdit, &month_->MonthEdit, &year_->YearEdit}) {
        SetBackground(panel->TextBox,
                      locking ? state_.Colors.ActiveCellColor : state_.Colors.EditAreaColor);
        SetBackground(panel->DateBox,
                      locking ? state_.Colors.ActiveDateColor : state_.Colors.DateHeaderColor);
    }
}

void TabForm::FocusAfterLockButton(bool locked) {
    if (!state_.View().MonthViewActive)
        return;
    if (locked) {
        month_->MonthEdit.TextBox->setFocus();
        return;
    }
    SetMonthCellsTabStops(true);
    month_->MonthTextBox[static_cast<std::size_t>(std::clamp(state_.Edit.MonthEditCell, 0, 41))]
        ->setFocus();
}

void TabForm::ShowWaitEnded(bool taken) {
    const auto k = static_cast<std::size_t>(std::clamp(state_.Edit.MonthEditCell, 0, 41));
    RichTextBox* cell = month_->MonthTextBox[k];
    if (!taken) {
        if (state_.View().MonthViewActive) {
            SetBackground(cell, state_.Colors.ActiveCellColor);
            SetBackground(month_->MonthDateBox[k], state_.Colors.ActiveCellColor);
            cell->SetSelStart(0);
        }
        return;
    }
    if (state_.View().MonthViewActive) {
        SetBackground(cell, state_.Colors.ActiveCellColor);
        SetBackground(month_->MonthDateBox[k], state_.Colors.DateHeaderColor);
        cell->SetSelStart(0);
        EditPanel& panel = month_->MonthEdit;
        SetBackground(panel.DateBox, state_.Colors.ActiveCellColor);
        SetBackground(panel.TextBox, state_.Colors.ActiveCellColor);
        // What is typed now goes after the day's text, not before it.
        panel.TextBox->moveCursor(QTextCursor::End);
        panel.TextBox->setFocus();
        return;
    }
    // The cell the user asked the lock for: on the week page the one he
    // clicked, from another page the one of the current day.
    int asked = ViewPage() == WeekPageIndex ? state_.Edit.CurrentDayCell : -1;
    if (asked < 0 || asked > 9) {
        asked = 0;
        for (int i = 0; i < 10; ++i)
            if (week_->DayDate(i) == state_.View().CurrentDate)
                asked = i;
    }
    // The week page, without the save and unlock a change of page runs
    // first: that would give back the lock just waited for.
    keepEditState_ = true;
    SelectViewPage(WeekPageIndex);
    keepEditState_ = false;
    week_->DayTextBox[static_cast<std::size_t>(asked)]->setFocus();
}

void TabForm::SetMonthCellsTabStops(bool cells) {
    for (int k = 0; k < 42; ++k)
        SetTabStop(month_->MonthTextBox[static_cast<std::size_t>(k)],
                   cells && month_->InShownMonth(k) && month_->CellShown(k));
    // Not shared: the panel stays within reach of Tab from the cells.
    SetTabStop(month_->MonthEdit.TextBox, !cells || !state_.Setup.SharedDatabase);
    SetTabStop(month_->MonthEdit.Button, !cells);
}

const RichTextBox* TabForm::NarrowestMonthCell() const {
    const RichTextBox* narrowest = month_->MonthTextBox[0];
    for (std::size_t k = 1; k < 7; ++k)
        if (month_->MonthTextBox[k]->viewport()->width() < narrowest->viewport()->width())
            narrowest = month_->MonthTextBox[k];
    return narrowest;
}

double TabForm::SpaceWidthTwips() const {
    const double pixels = QFontMetricsF(font(), this).horizontalAdvance(QLatin1Char(' '));
    return pixels * 1440.0 / logicalDpiX();
}
