#include "views/TabForm.h"

#include "controls/RichTextBox.h"
#include "views/MonthPage.h"
#include "views/WeekPage.h"

#include <QTabBar>

namespace {

enum Page { WeekPageIndex = 1, MonthPageIndex = 2 };

} // namespace

// The views as printing reads them: the texts of the labels and the day
// boxes, as the last fill left them. A page that the last refill left behind
// (it was not on show) is filled first.

QString TabForm::DateTextBoxText(int index) const {
    if (index < 0 || index > 9)
        return {};
    const_cast<TabForm*>(this)->EnsureFilled(WeekPageIndex);
    return week_->DateTextBox[static_cast<std::size_t>(index)]->Text();
}

QString TabForm::DayofWeekBoxText(int column) const {
    if (column < 0 || column > 6)
        return {};
    const_cast<TabForm*>(this)->EnsureFilled(MonthPageIndex);
    return month_->DayofWeekBox[static_cast<std::size_t>(column)]->Text();
}

QString TabForm::MonthDateBoxText(int cell) const {
    if (cell < 0 || cell > 41)
        return {};
    const_cast<TabForm*>(this)->EnsureFilled(MonthPageIndex);
    return month_->MonthDateBox[static_cast<std::size_t>(cell)]->Text();
}

QDate TabForm::MonthCellDate(int cell) const {
    if (cell < 0 || cell > 41)
        return {};
    const_cast<TabForm*>(this)->EnsureFilled(MonthPageIndex);
    return month_->CellDate(cell);
}

RichTextBox* TabForm::MonthTextBox(int cell) {
    if (cell < 0 || cell > 41)
        return nullptr;
    EnsureFilled(MonthPageIndex);
    return month_->MonthTextBox[static_cast<std::size_t>(cell)];
}

int TabForm::SelectedPageTab() const {
    return TabStrip1->currentIndex() + 1;
}
