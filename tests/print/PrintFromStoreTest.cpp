#include "FileHolder.h"
#include "PrintFixture.h"

#include "controls/RichTextBox.h"
#include "views/WeekPage.h"

#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTextCursor>

#include <chrono>

namespace {

// Monday 9 December 2024.
const QDate kMonday(2024, 12, 9);

class PrintFromStore : public PrintTest {
protected:
    void SetUp() override {
        PrintTest::SetUp();
        if (!PdfReader::Available())
            GTEST_SKIP() << "pdftotext and pdftoppm (poppler-utils) are needed";
        for (int d = 0; d < 14; ++d)
            StorePlain(0, kMonday.addDays(d), QStringLiteral("Note%1").arg(9 + d));
    }

    // Everything the view window shows that a refill could change: the
    // dates, the strip and its button, the week page's labels and texts,
    // and where the caret of each cell stands.
    QStringList OnShow() const {
        QStringList shown{state.View().ShownDate.toString(Qt::ISODate),
                          state.View().CurrentDate.toString(Qt::ISODate),
                          QString::number(state.View().WeekStartDay),
                          QString::number(static_cast<int>(main.shift))};
        const WeekPage& week = form->WeekView();
        for (std::size_t i = 0; i < 10; ++i)
            shown << week.DateTextBox[i]->Text() << week.DayTextBox[i]->Text()
                  << QString::number(week.DayTextBox[i]->textCursor().position());
        return shown;
    }

    // Print Setup's "&Print" for the period option given; the words of the
    // page.
    std::vector<PdfReader::Word> Print(QRadioButton* period) {
        QFile::remove(Out());
        period->click();
        return PrintAndRead();
    }
};

// The user looks at Wednesday to Sunday of the week page, the caret in the
// middle of Thursday's text, and prints a two-week page (which starts on
// Monday) and the month: the pages are read from the calendar file, and
// nothing the window shows moves.
TEST_F(PrintFromStore, PrintingLeavesWhatIsOnShowAsItIs) {
    state.View().WeekStartDay = 4;
    state.View().ShowShift(ShiftButtonState::MonToFri);
    form->RefreshViews();
    setup->LoadPrintDefaults();
    setup->Option6->click(); // seven days
    RichTextBox* thursday = form->WeekView().DayTextBox[1];
    ASSERT_EQ(thursday->Text().trimmed(), QStringLiteral("Note12"));
    QTextCursor caret = thursday->textCursor();
    caret.setPosition(3);
    thursday->setTextCursor(caret);
    const QStringList before = OnShow();

    const auto weeks = Print(setup->Option8);
    EXPECT_EQ(OnShow(), before);
    EXPECT_EQ(PdfReader::FindExact(weeks, QStringLiteral("Note9")).size(), 1u);
    EXPECT_EQ(PdfReader::FindExact(weeks, QStringLiteral("Mon,")).size(), 2u);

    const auto month = Print(setup->Option9);
    EXPECT_EQ(OnShow(), before);
    EXPECT_EQ(PdfReader::FindExact(month, QStringLiteral("Note9")).size(), 1u);
    EXPECT_EQ(PdfReader::FindExact(month, QStringLiteral("Monday")).size(), 1u);
}

// With the view window hidden (a calendar being opened, a dialog over an
// empty window) the pages still hold the period's texts and labels.
TEST_F(PrintFromStore, PrintsWithTheViewWindowHidden) {
    form->SetVisible(false);
    form->hide();
    setup->LoadPrintDefaults();
    setup->Option6->click();

    const auto week = Print(setup->Option7);
    for (const char* word : {"Note9", "Note15", "Wed,", "Sun,", "12/15/2024"})
        EXPECT_EQ(PdfReader::FindExact(week, QString::fromLatin1(word)).size(), 1u) << word;
    EXPECT_TRUE(PdfReader::FindExact(week, QStringLiteral("Note16")).empty());

    const auto month = Print(setup->Option9);
    for (const char* word : {"Note9", "Note22", "Sunday"})
        EXPECT_EQ(PdfReader::FindExact(month, QString::fromLatin1(word)).size(), 1u) << word;
    EXPECT_TRUE(form->isHidden());
}

// Another program holds the file past the busy bound while a page is
// printed: no page with empty days (it would look like a calendar without
// entries), and the user is told why.
TEST_F(PrintFromStore, ABusyFileIsReportedAndNothingPrinted) {
    BusyRetrySettings retry;
    retry.Bound = std::chrono::milliseconds(100); // the test need not wait out the program's
    state.CalendarDatabase.SetBusyRetry(retry);
    setup->LoadPrintDefaults();
    setup->Option7->click();
    QFile::remove(Out());
    const QStringList before = OnShow();
    {
        FileHolder other(state.CalendarDatabase.Path());
        ASSERT_TRUE(other.Held());
        dialogs.ExpectMessageContaining(QStringLiteral("Data Read Error"),
                                        QStringLiteral("the page was not printed"),
                                        DialogAnswer::Ok);
        setup->Command2->click();
        dialogs.Verify();
    }
    EXPECT_FALSE(QFile::exists(Out()));
    EXPECT_EQ(OnShow(), before);
}

} // namespace
