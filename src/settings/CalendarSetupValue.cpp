/*
 * Reads a calendar's setup rows into a CalendarSetupValue and puts that value into AppState in two
 * steps. SetupValueFromRows looks rows up by their 1-based position; a row past the end, or a
 * number that cannot be read, leaves its field empty. ApplySetupToState writes the page and task
 * captions and fonts, the page tab count, the default font, the shared option, the calendar
 * password and, for a calendar just opened, the start view. ApplyUnlockedSetupToState must run
 * after it, because it adds the summary tab to the count computed there and takes page 0's font as
 * the font of new text. Wherever a field is empty, the state keeps its earlier value.
 */
#include "settings/CalendarSetupValue.h"

#include "settings/SetupFonts.h"
#include "state/AppState.h"
#include "state/StateOperations.h"
#include "state/ViewSession.h"
#include "store/CalendarFiles.h"
#include "store/CalendarSetup.h"

#include <cmath>

namespace {

// The marker that a menu or form caption holds when the page or task is not in use.
const QString kUnused = QLatin1String(ProgramFiles::kUnused);

// A row that cannot be read counts as a page or task not in use.
bool InUse(const std::optional<CalendarSetupValue::Entry>& entry) {
    // An empty optional, from a row the file does not have, also counts as not in use.
    return entry && entry->InUse();
}

} // namespace

bool CalendarSetupValue::Entry::InUse() const {
    return MenuCaption != kUnused;
}

bool CalendarSetupValue::Entry::HasFormCaption() const {
    return FormCaption != kUnused;
}

bool CalendarSetupValue::LacksSummaryRow() const {
    // This is true only when the rows stop exactly one short of the summary row's position; a file
    // with fewer rows than that is not reported here.
    return RowCount == static_cast<std::size_t>(SetupRows::Summary - 1);
}

// Slot i is page i's menu caption, or empty when page i is unused, so later pages keep their
// numbers.
std::array<std::optional<QString>, 10> CalendarSetupValue::CalendarItems() const {
    std::array<std::optional<QString>, 10> items;
    for (std::size_t i = 0; i < 10; ++i)
        if (InUse(Pages[i]))
            items[i] = Pages[i]->MenuCaption;
    return items;
}

// Task 0 is tested on its own; from task 1 the loop stops at the first unused task. For example,
// if tasks 1 and 2 are used, 3 is unused and 4 is used, the menu gets items 1 and 2 only.
std::array<std::optional<QString>, 10> CalendarSetupValue::TaskItems() const {
    std::array<std::optional<QString>, 10> items;
    if (InUse(Tasks[0]))
        items[0] = Tasks[0]->MenuCaption;
    for (std::size_t i = 1; i < 10 && InUse(Tasks[i]); ++i)
        items[i] = Tasks[i]->MenuCaption;
    return items;
}

CalendarSetupValue SetupValueFromRows(std::span<const CalendarSetupRow> rows) {
    CalendarSetupValue setup;
    setup.RowCount = rows.size();
    // Returns null for any position outside 1 to the row count, so a short file yields empty
    // fields instead of a read past the end. For example, with 25 rows, position 30 gives nullptr.
    auto row = [rows](int position) -> const CalendarSetupRow* {
        return position >= 1 && position <= static_cast<int>(rows.size())
                   ? &rows[static_cast<std::size_t>(position - 1)]
                   : nullptr;
    };
    auto entry = [&row](int position) -> std::optional<CalendarSetupValue::Entry> {
        const CalendarSetupRow* r = row(position);
        if (!r)
            return std::nullopt;
        return CalendarSetupValue::Entry{r->MenuCaption, r->FormCaption, FontOfRow(*r)};
    };
    for (int i = 0; i < 10; ++i) {
        // Pages come from the ten rows starting at FirstPage, and tasks from the ten starting at
        // FirstTask.
        setup.Pages[static_cast<std::size_t>(i)] = entry(SetupRows::FirstPage + i);
        setup.Tasks[static_cast<std::size_t>(i)] = entry(SetupRows::FirstTask + i);
    }

    // The default font and the shared option, one value per row.
    auto value = [&row](int position) -> std::optional<QString> {
        // These one-value rows keep their value in the Color column.
        const CalendarSetupRow* r = row(position);
        return r ? std::optional<QString>(r->Color) : std::nullopt;
    };
    // Empty when the row is missing or its text is not a number by SetupNumber's rules.
    auto number = [&value](int position) -> std::optional<double> {
        const std::optional<QString> text = value(position);
        return text ? SetupNumber(*text) : std::nullopt;
    };
    auto truth = [&value](int position) -> std::optional<bool> {
        const std::optional<QString> text = value(position);
        return text ? std::optional<bool>(TruthFromText(*text)) : std::nullopt;
    };
    setup.DefaultFontName = value(SetupRows::DefaultFontName);
    // Rounded to the nearest whole point, with halves going away from zero: "8.25" gives 8 and
    // "10.5" gives 11.
    if (const std::optional<double> size = number(SetupRows::DefaultFontSize))
        setup.DefaultFontSize = static_cast<int>(std::lround(*size));
    setup.DefaultFontBold = truth(SetupRows::DefaultFontBold);
    // Italic, underline and strikethru are the three rows that follow the bold row, in that order.
    setup.DefaultFontItalic = truth(SetupRows::DefaultFontBold + 1);
    setup.DefaultFontUnderline = truth(SetupRows::DefaultFontBold + 2);
    setup.DefaultFontStrikethru = truth(SetupRows::DefaultFontBold + 3);
    // The cast drops any fraction, so "255.9" gives 255.
    if (const std::optional<double> color = number(SetupRows::DefaultFontColor))
        setup.DefaultFontColor = static_cast<qint32>(*color);
    setup.Shared = truth(SetupRows::Shared);
    // The password sits in the FormCaption column. In an older file that ends here, this same row
    // is also the one read as Last below.
    if (const CalendarSetupRow* password = row(SetupRows::CalendarPassword))
        setup.CalendarPassword = password->FormCaption;
    // The last row, whichever it is (an older file whose summary row could
    // not be added ends at the password row).
    if (!rows.empty())
        setup.Last = CalendarSetupValue::LastRow{TruthFromText(rows.back().Color),
                                                 rows.back().FormCaption, rows.back().FONTSIZE};
    return setup;
}

// Every row that exists overwrites its part of the state; an empty field leaves the state
// untouched.
void ApplySetupToState(const CalendarSetupValue& setup, bool calendarOpened, AppState& state) {
    // The page tabs are counted afresh.
    state.Setup.PageTabCount = 0;
    // Both counts start again from zero, because the loop adds to them.
    state.Setup.SkippedPageCount = 0;
    for (int i = 0; i < 10; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        const std::optional<CalendarSetupValue::Entry>& page = setup.Pages[slot];
        // The font is copied whenever the row exists, even for an unused page.
        if (page)
            state.Setup.PageFont[slot] = page->Font;
        if (!InUse(page)) {
            state.Setup.PageFormCaptions[slot].clear();
            ++state.Setup.SkippedPageCount;
        } else {
            state.Setup.PageFormCaptions[slot] = page->FormCaption;
            // At a used page i, i minus the pages skipped so far, plus one, is the number of used
            // pages up to i. For example, with page 0 used, page 1 unused and page 2 used, i=2 and
            // skipped=1 give 2. Unused pages after the last used one leave the count as it was.
            state.Setup.PageTabCount = i - state.Setup.SkippedPageCount + 1;
        }
    }
    for (std::size_t i = 0; i < 10; ++i) {
        const std::optional<CalendarSetupValue::Entry>& task = setup.Tasks[i];
        if (task)
            state.Setup.TaskFont[i] = task->Font;
        // An unused task's caption is cleared first. The next test then sets it again whenever its
        // form caption is not the marker. A used task whose form caption is the marker keeps the
        // caption the state already held.
        if (!InUse(task))
            state.Setup.TaskFormCaptions[i].clear();
        if (task && task->HasFormCaption())
            state.Setup.TaskFormCaptions[i] = task->FormCaption;
    }

    CalendarFont& font = state.Setup.DefaultFont;
    // value_or keeps the current attribute when the row is missing or cannot be read.
    font.Name = setup.DefaultFontName.value_or(font.Name);
    if (setup.DefaultFontSize)
        font.Size = *setup.DefaultFontSize;
    font.Bold = setup.DefaultFontBold.value_or(font.Bold);
    font.Italic = setup.DefaultFontItalic.value_or(font.Italic);
    font.Underline = setup.DefaultFontUnderline.value_or(font.Underline);
    font.Strikethru = setup.DefaultFontStrikethru.value_or(font.Strikethru);
    font.Color = setup.DefaultFontColor.value_or(font.Color);
    state.Setup.SharedDatabase = setup.Shared.value_or(state.Setup.SharedDatabase);

    // A calendar just opened shows the start view; settings applied again
    // leave the view on show alone, so what is shown and what the save rules
    // take as shown never differ.
    if (calendarOpened) {
        // The month view flag and the week days are reset from the start view's settings; the view
        // name is changed only when the start view is the month view.
        state.View().MonthViewActive = state.View().StartMonthView;
        state.View().MonthWeekDays = state.View().StartMonthWeekDays;
        if (state.View().StartMonthView)
            state.View().ViewName = ViewKind::Month;
    }
    // An empty field keeps the password already in the state.
    state.Passwords.CalendarPassword =
        setup.CalendarPassword.value_or(state.Passwords.CalendarPassword);
}

// Last is empty only when there were no rows at all; in that case the summary flag, setup password
// and margin keep their earlier values.
void ApplyUnlockedSetupToState(const CalendarSetupValue& setup, bool calendarOpened,
                               AppState& state) {
    if (setup.Last) {
        state.Setup.ShowSummary = setup.Last->ShowSummary;
        state.Passwords.SetupPassword = setup.Last->SetupPassword;
        state.Setup.RightMarginFactor = setup.Last->RightMarginFactor;
    }
    // Each call adds one more tab, so this function should run once per ApplySetupToState.
    if (state.Setup.ShowSummary)
        ++state.Setup.PageTabCount;
    // The Task menu's tasks (up to the first unused) take their captions.
    for (std::size_t i = 1; i < 10 && InUse(setup.Tasks[i]); ++i)
        state.Setup.TaskFormCaptions[i] = setup.Tasks[i]->FormCaption;
    // For a calendar just opened that does not show the month view, the week start is 4 when the
    // shown date falls on a weekend and 2 otherwise.
    if (calendarOpened && !state.View().MonthViewActive)
        state.View().WeekStartDay = IsWeekend(state.View().ShownDate) ? 4 : 2;

    // New text starts in page 0's font.
    state.Edit.CurrentFont = state.Setup.PageFont[0];
    // The font dialog starts from the same font as new text.
    state.Edit.FontDialogFont = state.Edit.CurrentFont;
}
