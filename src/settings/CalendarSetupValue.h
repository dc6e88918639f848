#pragma once

#include "controls/CalendarFont.h"

#include <QString>

#include <array>
#include <cstddef>
#include <optional>
#include <span>

struct AppState;
struct CalendarSetupRow;

// A calendar's settings as its setup rows hold them, apart from any window:
// applying the settings reads the rows into this value, puts it into the
// state and then shows it. A value whose row the file lacks (or holds no
// number where one belongs) is empty and leaves the state as it was.
struct CalendarSetupValue {
    // A page's or task's row: its titles and font.
    struct Entry {
        QString MenuCaption;
        QString FormCaption;
        CalendarFont Font;
        // A page or task the user has not named is "Unused".
        bool InUse() const;
        bool HasFormCaption() const;
    };
    // The last row: whether the summary page is shown, the Setup/Purge
    // password and the right margin of the printed pages.
    struct LastRow {
        bool ShowSummary = false;
        QString SetupPassword;
        double RightMarginFactor = 0;
    };

    std::size_t RowCount = 0;
    std::array<std::optional<Entry>, 10> Pages;
    std::array<std::optional<Entry>, 10> Tasks;
    // The default font of new entries, one row per attribute.
    std::optional<QString> DefaultFontName;
    std::optional<int> DefaultFontSize; // a whole number of points
    std::optional<bool> DefaultFontBold;
    std::optional<bool> DefaultFontItalic;
    std::optional<bool> DefaultFontUnderline;
    std::optional<bool> DefaultFontStrikethru;
    std::optional<qint32> DefaultFontColor;
    std::optional<bool> Shared;
    std::optional<QString> CalendarPassword;
    std::optional<LastRow> Last;

    // An older calendar has no row for the summary page and the margin yet.
    bool LacksSummaryRow() const;
    // The Select Calendar menu: item numbers are page numbers, so an unused
    // page leaves a gap. The Task menu ends at the first unused task.
    std::array<std::optional<QString>, 10> CalendarItems() const;
    std::array<std::optional<QString>, 10> TaskItems() const;
};

CalendarSetupValue SetupValueFromRows(std::span<const CalendarSetupRow> rows);

// Puts what the rows say into the state, up to the calendar password, which
// is asked for next: the page and task captions and fonts, the page tab
// count, the default font, the shared option, the password and, for a
// calendar just opened (`calendarOpened`), the start view.
void ApplySetupToState(const CalendarSetupValue& setup, bool calendarOpened, AppState& state);

// The rest, once the password is given: the last row's values, the summary
// tab, the task captions of the Task menu, the first day of the week view of
// a calendar just opened, and the font of new text (page 0's).
void ApplyUnlockedSetupToState(const CalendarSetupValue& setup, bool calendarOpened,
                               AppState& state);
