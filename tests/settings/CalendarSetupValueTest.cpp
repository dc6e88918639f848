#include "settings/CalendarSetupValue.h"
#include "settings/SetupFonts.h"
#include "state/AppState.h"
#include "store/CalendarSetup.h"

#include <gtest/gtest.h>

#include <vector>

// The setup rows of a calendar read into a settings value and put into the
// state, without a window: what User Setup writes back from the state must
// be the rows as they were.

namespace {

struct FontRow {
    const char* name;
    double size;
    double color;
    int bold, italic, strikethru, underline; // as the file holds them
};

// Fonts as calendars hold them: older files store true as 1 or -1.
const FontRow kFonts[] = {
    {"Arial", 10, 0, 0, 0, 0, 0},
    {"Times New Roman", 8.25, 255, -1, 0, 0, -1},
    {"Liberation Serif", 12, 0x00C000, 1, 1, 0, 0},
    {"", 0, 0xFFFFFF, 0, -1, 1, 0},
    {"Courier New", 14.5, 16711680, -1, -1, -1, -1},
};

std::vector<CalendarSetupRow> Rows(std::size_t count) {
    std::vector<CalendarSetupRow> rows(count);
    for (std::size_t r = 0; r < count; ++r) {
        CalendarSetupRow& row = rows[r];
        row.rowid = static_cast<std::int64_t>(r + 1);
        if (r < 20) {
            const FontRow& f = kFonts[r % std::size(kFonts)];
            row.MenuCaption = QStringLiteral("Title %1").arg(r);
            row.FormCaption = QStringLiteral("Caption %1").arg(r);
            row.FONTNAME = QString::fromLatin1(f.name);
            row.FONTSIZE = f.size;
            row.FONTCOLOR = f.color;
            row.FONTBOLD = f.bold;
            row.FONTITALIC = f.italic;
            row.FONTSTRIKETHRU = f.strikethru;
            row.FONTUNDERLINE = f.underline;
        }
    }
    return rows;
}

} // namespace

TEST(CalendarSetupValue, FontsGoIntoTheStateAndBackIntoTheSameRows) {
    const std::vector<CalendarSetupRow> rows = Rows(SetupRows::Summary);
    AppState state;
    const CalendarSetupValue setup = SetupValueFromRows(rows);
    ApplySetupToState(setup, false, state);
    ApplyUnlockedSetupToState(setup, false, state);

    for (std::size_t i = 0; i < 10; ++i) {
        for (bool task : {false, true}) {
            SCOPED_TRACE(testing::Message() << (task ? "task " : "page ") << i);
            const CalendarSetupRow& stored = rows[(task ? 10 : 0) + i];
            const CalendarFont& font = (task ? state.Setup.TaskFont : state.Setup.PageFont)[i];
            const FontRow& f = kFonts[((task ? 10 : 0) + i) % std::size(kFonts)];
            EXPECT_EQ(font.Name, QString::fromLatin1(f.name));
            EXPECT_DOUBLE_EQ(font.Size, f.size);
            EXPECT_EQ(font.Color, static_cast<qint32>(f.color));
            EXPECT_EQ(font.Bold, f.bold != 0);
            EXPECT_EQ(font.Italic, f.italic != 0);
            EXPECT_EQ(font.Strikethru, f.strikethru != 0);
            EXPECT_EQ(font.Underline, f.underline != 0);

            // User Setup's save writes the font over the row read again.
            CalendarSetupRow written = stored;
            WriteFontToRow(font, written);
            EXPECT_EQ(written.FONTNAME, stored.FONTNAME);
            EXPECT_EQ(written.FONTSIZE, stored.FONTSIZE);
            EXPECT_EQ(written.FONTCOLOR, stored.FONTCOLOR);
            EXPECT_EQ(written.FONTBOLD, stored.FONTBOLD);
            EXPECT_EQ(written.FONTITALIC, stored.FONTITALIC);
            EXPECT_EQ(written.FONTSTRIKETHRU, stored.FONTSTRIKETHRU);
            EXPECT_EQ(written.FONTUNDERLINE, stored.FONTUNDERLINE);
        }
    }
    // New text starts in page 0's font, and the Font/Color dialog with it.
    EXPECT_EQ(state.Edit.CurrentFont, state.Setup.PageFont[0]);
    EXPECT_EQ(state.Edit.FontDialogFont, state.Setup.PageFont[0]);
}

TEST(CalendarSetupValue, AChangedFontIsWrittenAsTheProgramWritesTruth) {
    CalendarSetupRow row;
    row.FONTBOLD = 1;
    // Bold, italic, underline, strikethru.
    CalendarFont font{QStringLiteral("Arial"), 9, 0x0000FF, false, true, false, true};
    WriteFontToRow(font, row);
    EXPECT_EQ(row.FONTBOLD, 0);
    EXPECT_EQ(row.FONTITALIC, -1);
    EXPECT_EQ(row.FONTUNDERLINE, 0);
    EXPECT_EQ(row.FONTSTRIKETHRU, -1);
    EXPECT_EQ(row.FONTCOLOR, 255.0);
    EXPECT_EQ(FontOfRow(row), font);
}

TEST(CalendarSetupValue, RowsTheFileLacksLeaveTheStateAsItWas) {
    // A file cut short after the default font's size: what follows keeps
    // the program's values, and a size that is no number keeps its value.
    std::vector<CalendarSetupRow> rows = Rows(SetupRows::DefaultFontSize);
    rows[SetupRows::DefaultFontName - 1].Color = QStringLiteral("Liberation Sans");
    rows[SetupRows::DefaultFontSize - 1].Color = QStringLiteral("8.6");
    AppState state;
    state.Setup.DefaultFont = {QStringLiteral("Arial"), 10, 255, true, false, false, true};
    state.Passwords.CalendarPassword = QStringLiteral("kept");
    state.Setup.SharedDatabase = true;
    ApplySetupToState(SetupValueFromRows(rows), false, state);
    EXPECT_EQ(state.Setup.DefaultFont,
              (CalendarFont{QStringLiteral("Liberation Sans"), 9, 255, true, false, false, true}));
    EXPECT_EQ(state.Passwords.CalendarPassword, QStringLiteral("kept"));
    EXPECT_TRUE(state.Setup.SharedDatabase);

    rows[SetupRows::DefaultFontSize - 1].Color = QStringLiteral("large");
    ApplySetupToState(SetupValueFromRows(rows), false, state);
    EXPECT_DOUBLE_EQ(state.Setup.DefaultFont.Size, 9);

    // No rows at all (a file that cannot be opened): every page and task is
    // unused and keeps its font.
    state.Setup.PageFont[3].Name = QStringLiteral("Kept");
    ApplySetupToState(SetupValueFromRows({}), false, state);
    EXPECT_EQ(state.Setup.PageFont[3].Name, QStringLiteral("Kept"));
    EXPECT_EQ(state.Setup.PageTabCount, 0);
    EXPECT_EQ(state.Setup.SkippedPageCount, 10);
}

TEST(CalendarSetupValue, MenusAndTabsFollowThePagesAndTasksInUse) {
    std::vector<CalendarSetupRow> rows = Rows(SetupRows::Summary);
    rows[1].MenuCaption = QStringLiteral("Unused");                            // page 1
    rows[SetupRows::FirstTask + 2 - 1].MenuCaption = QStringLiteral("Unused"); // task 2
    rows.back().Color = QStringLiteral("-1");
    const CalendarSetupValue setup = SetupValueFromRows(rows);

    const auto calendars = setup.CalendarItems();
    EXPECT_EQ(calendars[0], QStringLiteral("Title 0"));
    EXPECT_EQ(calendars[1], std::nullopt); // item numbers are page numbers
    EXPECT_EQ(calendars[2], QStringLiteral("Title 2"));
    const auto tasks = setup.TaskItems();
    EXPECT_EQ(tasks[1], QStringLiteral("Title 11"));
    EXPECT_EQ(tasks[2], std::nullopt);
    EXPECT_EQ(tasks[3], std::nullopt); // the Task menu ends at the first unused task

    AppState state;
    ApplySetupToState(setup, false, state);
    EXPECT_EQ(state.Setup.PageTabCount, 9);
    EXPECT_EQ(state.Setup.PageFormCaptions[1], QString());
    ApplyUnlockedSetupToState(setup, false, state);
    EXPECT_TRUE(state.Setup.ShowSummary);
    EXPECT_EQ(state.Setup.PageTabCount, 10); // and the summary tab
    EXPECT_FALSE(setup.LacksSummaryRow());
    EXPECT_TRUE(SetupValueFromRows(Rows(SetupRows::Summary - 1)).LacksSummaryRow());
}
