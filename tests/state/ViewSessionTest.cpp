#include "state/ViewSession.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The names FileList.mdb keeps and older versions wrote; the summary and
// "no view" have none, and anything else reads as no view.
TEST(ViewSession, ViewsKeepTheirNamesInTheProgramsFiles) {
    struct Case {
        ViewKind kind;
        const char* name;
    };
    const Case cases[] = {
        {ViewKind::OneWeek, "OneWeek"}, {ViewKind::TwoWeeks, "TwoWeek"}, {ViewKind::Month, "Month"},
        {ViewKind::Year, "Year"},       {ViewKind::DayToDo, "ToDo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ViewKindName(c.kind), QLatin1String(c.name));
        EXPECT_EQ(ViewKindFromName(QLatin1String(c.name)), c.kind);
    }
    EXPECT_TRUE(ViewKindName(ViewKind::Summary).isEmpty());
    EXPECT_TRUE(ViewKindName(ViewKind::None).isEmpty());
    for (const char* other : {"", "TwoWeeks", "month", "Summary"})
        EXPECT_EQ(ViewKindFromName(QLatin1String(other)), ViewKind::None) << other;
}

// What the main window shows for each view on show, and that it hears of
// every change and of nothing else.
TEST(ViewSession, SignalsEveryChangeOfWhatIsOnShow) {
    ViewSession view;
    int changes = 0;
    QObject::connect(&view, &ViewSession::viewChanged, [&] { ++changes; });
    EXPECT_EQ(view.MenuIndex(), -1);
    EXPECT_EQ(view.Navigation(), NavigationStyle::Week);

    struct Case {
        ViewKind kind;
        int menuIndex;
        NavigationStyle navigation;
    };
    const Case cases[] = {
        {ViewKind::Month, 2, NavigationStyle::Month},
        {ViewKind::Year, 3, NavigationStyle::Year},
        {ViewKind::DayToDo, 4, NavigationStyle::Day},
        {ViewKind::OneWeek, 0, NavigationStyle::Week},
        {ViewKind::TwoWeeks, 1, NavigationStyle::Week},
        // The summary is shown as one week.
        {ViewKind::Summary, 0, NavigationStyle::Week},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        const int before = changes;
        view.Show(c.kind);
        EXPECT_EQ(changes, before + 1);
        EXPECT_EQ(view.Shown(), c.kind);
        EXPECT_EQ(view.MenuIndex(), c.menuIndex);
        EXPECT_EQ(view.Navigation(), c.navigation);
        view.Show(c.kind);
        EXPECT_EQ(changes, before + 1); // the same view again: nothing changed
    }

    // The Shift button's offer, and the chosen view, which shows nothing.
    const int before = changes;
    view.ShowShift(ShiftButtonState::SevenDay);
    view.ShowShift(ShiftButtonState::SevenDay);
    EXPECT_EQ(view.Shift(), ShiftButtonState::SevenDay);
    view.ViewName = ViewKind::Year;
    EXPECT_EQ(changes, before + 1);
}

} // namespace
