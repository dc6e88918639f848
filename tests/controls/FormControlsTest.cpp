// The controls the entry, purge and search forms share: the stepping of the
// date spinners, the date-range picker and the page chooser.
#include "controls/DateRangePicker.h"
#include "controls/PageChooser.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QToolButton>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// The cases cover moves across month and year ends in both directions and a leap day. They include
// target months shorter than the start day, where the result is clamped to the month's last day:
// 29 February 2024 plus one year gives 28 February 2025.
TEST(StepDate, MovesByADayAWeekAMonthOrAYear) {
    const struct {
        QDate from;
        char unit;
        int step;
        QDate to;
    } cases[] = {
        {QDate(2024, 6, 12), 'D', 1, QDate(2024, 6, 13)},
        {QDate(2024, 3, 1), 'D', -1, QDate(2024, 2, 29)},
        {QDate(2024, 12, 31), 'D', 1, QDate(2025, 1, 1)},
        {QDate(2024, 6, 12), 'W', 1, QDate(2024, 6, 19)},
        {QDate(2024, 1, 3), 'W', -1, QDate(2023, 12, 27)},
        {QDate(2024, 6, 12), 'M', 1, QDate(2024, 7, 12)},
        // A day the month lacks: its last day.
        {QDate(2024, 1, 31), 'M', 1, QDate(2024, 2, 29)},
        {QDate(2023, 3, 31), 'M', -1, QDate(2023, 2, 28)},
        {QDate(2024, 12, 15), 'M', 1, QDate(2025, 1, 15)},
        {QDate(2024, 6, 12), 'Y', -1, QDate(2023, 6, 12)},
        {QDate(2024, 2, 29), 'Y', 1, QDate(2025, 2, 28)},
    };
    for (const auto& c : cases) {
        // The trace names a failing case by date, unit letter and step, for example "2024-01-31 M
        // 1".
        SCOPED_TRACE(qPrintable(QStringLiteral("%1 %2 %3")
                                    .arg(c.from.toString(Qt::ISODate))
                                    .arg(QLatin1Char(c.unit))
                                    .arg(c.step)));
        EXPECT_EQ(StepDate(c.from, c.unit, c.step), c.to);
    }
}

// Text for the visible date box, in ISO form.
QString IsoText(const QDate& date) {
    return date.toString(Qt::ISODate);
}

// Text for the hidden key box, month first: 2024-02-29 becomes 02-29-2024.
QString KeyText(const QDate& date) {
    return date.toString(QStringLiteral("MM-dd-yyyy"));
}

class DateRangePickerTest : public ::testing::Test {
protected:
    // The picker creates its widgets as children of form under the given object names. The four
    // spinner names go in the order month, day, week, year, which the lookup of UpDown8 as the
    // week spinner checks. The end side names no letter labels, yet the tests still expect four
    // letters on it.
    DateRangePickerTest() : picker(&form, IsoText, KeyText) {
        picker.BuildStart({"Label3",
                           "DateTextBox",
                           "FileTextBox",
                           "UpDown2",
                           "UpDown1",
                           "UpDown8",
                           "UpDown3",
                           {"Label15", "Label1", "Label16", "Label17"}});
        picker.BuildEnd({"Label9",
                         "EndDateTextBox",
                         "EndFileTextBox",
                         "EndMonth",
                         "EndDay",
                         "EndWeek",
                         "EndYear",
                         {}});
    }
    // Declared before picker, so the parent exists by the time the picker builds into it.
    QWidget form;
    DateRangePicker picker;
};

// Each case clicks one arrow and expects one signal from its own side, carrying the unit letter
// and a step of +1 or -1.
TEST_F(DateRangePickerTest, EachSpinnerSaysItsDateItsUnitAndItsDirection) {
    QSignalSpy starts(&picker, &DateRangePicker::StartStepped);
    QSignalSpy ends(&picker, &DateRangePicker::EndStepped);
    const struct {
        const Spinner* spinner;
        bool up;
        QSignalSpy* spy;
        char unit;
        int step;
    } cases[] = {
        {&picker.start.day, true, &starts, 'D', 1},   {&picker.start.week, false, &starts, 'W', -1},
        {&picker.start.month, true, &starts, 'M', 1}, {&picker.start.year, false, &starts, 'Y', -1},
        {&picker.end.day, false, &ends, 'D', -1},     {&picker.end.week, true, &ends, 'W', 1},
        {&picker.end.month, false, &ends, 'M', -1},   {&picker.end.year, true, &ends, 'Y', 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unit);
        // Both spies are cleared so that the sum check catches a signal sent by the wrong side.
        starts.clear();
        ends.clear();
        (c.up ? c.spinner->Up : c.spinner->Down)->click();
        ASSERT_EQ(c.spy->count(), 1);
        EXPECT_EQ(starts.count() + ends.count(), 1) << "one signal, of its own date";
        // Argument 0 of the signal is the unit char and argument 1 is the step.
        EXPECT_EQ(c.spy->at(0).at(0).value<char>(), c.unit);
        EXPECT_EQ(c.spy->at(0).at(1).toInt(), c.step);
    }
}

TEST_F(DateRangePickerTest, ShowsEachDateInItsBoxAndItsKeyInTheHiddenBox) {
    picker.ShowStart(QDate(2024, 2, 29));
    picker.ShowEnd(QDate(2024, 12, 31));
    EXPECT_EQ(picker.start.dateBox->text(), QStringLiteral("2024-02-29"));
    EXPECT_EQ(picker.start.keyBox->text(), QStringLiteral("02-29-2024"));
    EXPECT_EQ(picker.end.dateBox->text(), QStringLiteral("2024-12-31"));
    EXPECT_EQ(picker.end.keyBox->text(), QStringLiteral("12-31-2024"));
    // The date box is for display only, and the key box stays hidden.
    EXPECT_TRUE(picker.start.dateBox->isReadOnly());
    EXPECT_TRUE(picker.start.keyBox->isHidden());

    // The old names stay the controls' object names.
    EXPECT_EQ(form.findChild<QLineEdit*>(QStringLiteral("FileTextBox")), picker.start.keyBox);
    EXPECT_EQ(form.findChild<QWidget*>(QStringLiteral("UpDown8")), picker.start.week.Box);
    EXPECT_EQ(form.findChild<QLabel*>(QStringLiteral("Label16")), picker.start.letters[2]);
    EXPECT_EQ(picker.end.letters[3]->text(), QStringLiteral("Y"));

    // SetShown(false) hides the whole end side: the box, the spinners and the letter labels.
    picker.end.SetShown(false);
    EXPECT_TRUE(picker.end.dateBox->isHidden());
    EXPECT_TRUE(picker.end.year.Box->isHidden());
    EXPECT_TRUE(picker.end.letters[0]->isHidden());
}

// Only pages with a caption are in use; here these are pages 0, 2 and 5.
TEST(PageChooser, SelectAllChecksThePagesInUseAndUnchecksThemAll) {
    QGroupBox frame;
    PageChooser pages(&frame);
    std::array<QString, PageChooser::kPages> captions;
    captions[0] = QStringLiteral("Work");
    captions[2] = QStringLiteral("R&D");
    captions[5] = QStringLiteral("Home");
    pages.SetCaptions(captions);
    // The caption's & is doubled so the check box shows it instead of taking it as a mnemonic
    // marker.
    EXPECT_EQ(pages.pageBoxes[2]->text(), QStringLiteral("R&&D"));
    EXPECT_TRUE(pages.pageBoxes[1]->isHidden());

    // Select all checks just the three pages with captions, leaves page 1 unchecked, and relabels
    // itself to deselect.
    pages.selectAllBox->click();
    EXPECT_EQ(pages.selectAllBox->text(), QStringLiteral("Deselect All Calendars"));
    const std::array<bool, PageChooser::kPages> all = pages.CheckedPages();
    EXPECT_EQ(std::count(all.begin(), all.end(), true), 3);
    EXPECT_TRUE(all[0] && all[2] && all[5]);
    EXPECT_FALSE(pages.pageBoxes[1]->isChecked());

    // A page that goes out of use keeps its check, which counts for nothing.
    captions[5].clear();
    pages.SetCaptions(captions);
    EXPECT_TRUE(pages.pageBoxes[5]->isChecked());
    EXPECT_FALSE(pages.CheckedPages()[5]);

    // The second click unchecks every box, including page 5, which is no longer in use.
    pages.selectAllBox->click();
    EXPECT_EQ(pages.selectAllBox->text(), QStringLiteral("Select All Calendars"));
    for (QCheckBox* box : pages.pageBoxes)
        EXPECT_FALSE(box->isChecked());
    // The check boxes keep the old form's object names, for example page 9 is Check1_9.
    EXPECT_EQ(frame.findChild<QCheckBox*>(QStringLiteral("Check1_9")), pages.pageBoxes[9]);
    EXPECT_EQ(frame.findChild<QCheckBox*>(QStringLiteral("Check3")), pages.selectAllBox);
}

} // namespace
