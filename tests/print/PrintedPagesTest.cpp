#include "PrintFixture.h"

#include "controls/RichTextBox.h"
#include "print/rules/PrintGeometry.h"
#include "print/rules/PrnData.h"
#include "views/MonthPage.h"
#include "views/WeekPage.h"

#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace {

// Monday 9 December 2024 and the days after it.
const QDate kMonday(2024, 12, 9);

const int kLetterWidth = 14400;
const int kLetterHeight = 10260;

double PointsOf(int twips) {
    return PrintTest::kMargin + twips / 20.0;
}

} // namespace

class PrintedPages : public PrintTest {
protected:
    void SetUp() override {
        PrintTest::SetUp();
        if (!PdfReader::Available())
            GTEST_SKIP() << "pdftotext and pdftoppm (poppler-utils) are needed";
    }

    // The one word `text` is printed once, in `column` of a grid of
    // `columns`, and in band `band` of a week page of `bands`.
    void ExpectInColumn(const std::vector<PdfReader::Word>& words, const QString& text, int column,
                        int columns, int band = 0, int bands = 1) {
        SCOPED_TRACE(text.toStdString());
        // The grid only: the footer carries dates too.
        std::vector<PdfReader::Word> found;
        for (const PdfReader::Word& w : PdfReader::FindExact(words, text))
            if (w.box.bottom() < PointsOf(540 + kLetterHeight))
                found.push_back(w);
        ASSERT_EQ(found.size(), 1u);
        const int width = static_cast<int>(std::lround(double(kLetterWidth) / columns));
        EXPECT_EQ(ColumnAt(found[0].box.center().x(), width, columns), column);
        const double bandTop = PointsOf(540 + band * kLetterHeight / 2);
        const double bandBottom = PointsOf(540 + (band + 1) * kLetterHeight / bands);
        EXPECT_GT(found[0].box.top(), bandTop);
        EXPECT_LT(found[0].box.bottom(), bandBottom);
    }
};

TEST_F(PrintedPages, OneWeekOfSevenDays) {
    const char* notes[] = {"AlphaMon", "BravoTue",   "CharlieWed", "DeltaThu",
                           "EchoFri",  "FoxtrotSat", "GolfSun"};
    for (int d = 0; d < 7; ++d)
        StorePlain(0, kMonday.addDays(d), QString::fromLatin1(notes[d]));
    OpenPrintSetup();
    setup->Option7->click();
    setup->Option6->click();
    const auto words = PrintAndRead();

    const QString text = PdfReader::LayoutText(Out());
    EXPECT_TRUE(text.contains(QStringLiteral("Team Plans - Work Calendar - December 2024")));
    for (int d = 0; d < 7; ++d) {
        ExpectInColumn(words, QStringLiteral("12/%1/2024").arg(9 + d), d, 7);
        ExpectInColumn(words, QString::fromLatin1(notes[d]), d, 7);
    }
    // The texts stand below the heading row.
    EXPECT_GT(PdfReader::Find(words, QStringLiteral("AlphaMon"))[0].box.top(), PointsOf(1080));
    EXPECT_TRUE(text.contains(QStringLiteral("Last modified 12/10/2024 9:00 AM by Pat")));
    EXPECT_TRUE(text.contains(QStringLiteral("Printed 12/11/2024 10:00 AM")));
    EXPECT_FALSE(text.contains(QStringLiteral("too much data")));
    EXPECT_EQ(PdfReader::Pages(Out()), 1);
    // The period flags are cleared after a week page; the strip is the
    // Monday strip the File menu chose, and the Shift button offers the
    // other one.
    EXPECT_FALSE(state.Print.PrintOneWeek);
    EXPECT_EQ(state.View().WeekStartDay, 2);
    EXPECT_EQ(main.shift, ShiftButtonState::WedToSun);
}

TEST_F(PrintedPages, TwoWeeksOfFiveDays) {
    for (int d = 0; d < 14; ++d)
        StorePlain(0, kMonday.addDays(d), QStringLiteral("Note%1").arg(9 + d));
    OpenPrintSetup();
    setup->Option8->click();
    setup->Option5->click();
    const auto words = PrintAndRead();

    for (int d = 0; d < 5; ++d) {
        ExpectInColumn(words, QStringLiteral("Note%1").arg(9 + d), d, 5, 0, 2);
        ExpectInColumn(words, QStringLiteral("Note%1").arg(16 + d), d, 5, 1, 2);
        ExpectInColumn(words, QStringLiteral("12/%1/2024").arg(16 + d), d, 5, 1, 2);
    }
    // No weekend.
    EXPECT_TRUE(PdfReader::Find(words, QStringLiteral("Note14")).empty());
    EXPECT_TRUE(PdfReader::Find(words, QStringLiteral("Note22")).empty());
}

TEST_F(PrintedPages, TwoWeeksOfSevenDaysTakeTheWeekendFromTheWednesdayStrip) {
    for (int d = 0; d < 14; ++d)
        StorePlain(0, kMonday.addDays(d), QStringLiteral("Note%1").arg(9 + d));
    OpenPrintSetup();
    setup->Option8->click();
    setup->Option6->click();
    const auto words = PrintAndRead();

    for (int d = 0; d < 7; ++d) {
        ExpectInColumn(words, QStringLiteral("Note%1").arg(9 + d), d, 7, 0, 2);
        ExpectInColumn(words, QStringLiteral("Note%1").arg(16 + d), d, 7, 1, 2);
    }
    ExpectInColumn(words, QStringLiteral("12/14/2024"), 5, 7, 0, 2);
    ExpectInColumn(words, QStringLiteral("12/22/2024"), 6, 7, 1, 2);
}

TEST_F(PrintedPages, MonthWithTheDaysAroundItInGrey) {
    StorePlain(0, QDate(2024, 12, 1), QStringLiteral("FirstOfDecember"));
    StorePlain(0, QDate(2024, 12, 31), QStringLiteral("NewYearsEve"));
    StorePlain(0, QDate(2024, 11, 28), QStringLiteral("Thanksgiving"));
    state.Setup.CurrentMonthOnly = false;
    OpenPrintSetup();
    setup->Option9->click();
    setup->Option6->click();
    const auto words = PrintAndRead();

    const char* days[] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                          "Friday", "Saturday", "Sunday"};
    for (int c = 0; c < 7; ++c)
        EXPECT_EQ(
            ColumnAt(PdfReader::FindExact(words, QString::fromLatin1(days[c]))[0].box.center().x(),
                     2057, 7),
            c);
    // December 2024 begins on a Sunday: six rows, the 1st in the last column
    // of the first row, the 31st on the Tuesday of the sixth.
    ASSERT_EQ(form->MonthView().Grid().rows, 6);
    const MonthPageLayout page(QSize(kLetterWidth, kLetterHeight), 7, 6);
    auto rowOf = [&page](double yPoints) {
        return static_cast<int>(((yPoints - PrintTest::kMargin) * 20 - 900) / page.rowHeight);
    };
    const auto first = PdfReader::Find(words, QStringLiteral("FirstOfDecember"));
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(ColumnAt(first[0].box.center().x(), 2057, 7), 6);
    EXPECT_EQ(rowOf(first[0].box.center().y()), 0);
    const auto last = PdfReader::Find(words, QStringLiteral("NewYearsEve"));
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(ColumnAt(last[0].box.center().x(), 2057, 7), 1);
    EXPECT_EQ(rowOf(last[0].box.center().y()), 5);
    // The other month's days show their texts too (not only the current
    // month's data).
    EXPECT_EQ(PdfReader::Find(words, QStringLiteral("Thanksgiving")).size(), 1u);

    // The day numbers: 25 November grey in the first cell, 2 December black.
    const QImage image = PdfReader::Render(Out(), 150);
    ASSERT_FALSE(image.isNull());
    auto darkest = [&image](const PdfReader::Word& word) {
        const QRectF box(word.box.topLeft() * 150 / 72, word.box.bottomRight() * 150 / 72);
        int dark = 255;
        for (int y = int(box.top()); y <= int(box.bottom()); ++y)
            for (int x = int(box.left()); x <= int(box.right()); ++x)
                dark = std::min(dark, qGray(image.pixel(x, y)));
        return dark;
    };
    auto numberAt = [&](const QString& number, int row, int column) {
        for (const PdfReader::Word& w : PdfReader::FindExact(words, number))
            if (ColumnAt(w.box.center().x(), 2057, 7) == column && rowOf(w.box.center().y()) == row)
                return w;
        ADD_FAILURE() << "no " << number.toStdString();
        return PdfReader::Word{};
    };
    const int grey = darkest(numberAt(QStringLiteral("25"), 0, 0));
    EXPECT_GE(grey, 0xC0 - 16);
    EXPECT_LE(grey, 0xC0 + 16);
    EXPECT_LT(darkest(numberAt(QStringLiteral("2"), 1, 0)), 64);
    // January's first days close the last row in grey.
    EXPECT_GE(darkest(numberAt(QStringLiteral("1"), 5, 2)), 0xC0 - 16);
}

TEST_F(PrintedPages, FiveDayMonthIsMondayToFridayWhateverTheFirstDay) {
    // Sunday first: the five-day month view still shows Monday to Friday,
    // and so does its page, Fridays included.
    state.Setup.FirstDayName = QStringLiteral("Sunday");
    form->ApplyFirstDayOfWeek();
    StorePlain(0, QDate(2024, 12, 13), QStringLiteral("FridayThe13th"));
    StorePlain(0, QDate(2024, 12, 2), QStringLiteral("MondayTheSecond"));
    OpenPrintSetup();
    setup->Option9->click();
    setup->Option5->click();
    const auto words = PrintAndRead();

    const char* days[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday"};
    for (int c = 0; c < 5; ++c) {
        const auto heading = PdfReader::FindExact(words, QString::fromLatin1(days[c]));
        ASSERT_EQ(heading.size(), 1u) << days[c];
        EXPECT_EQ(ColumnAt(heading[0].box.center().x(), 2880, 5), c);
    }
    EXPECT_TRUE(PdfReader::FindExact(words, QStringLiteral("Sunday")).empty());
    EXPECT_TRUE(PdfReader::FindExact(words, QStringLiteral("Saturday")).empty());
    EXPECT_EQ(ColumnAt(PdfReader::Find(words, QStringLiteral("FridayThe13th"))[0].box.center().x(),
                       2880, 5),
              4);
    EXPECT_EQ(
        ColumnAt(PdfReader::Find(words, QStringLiteral("MondayTheSecond"))[0].box.center().x(),
                 2880, 5),
        0);
}

TEST_F(PrintedPages, SummaryWeekShowsEveryPage) {
    StorePlain(0, QDate(2024, 12, 10), QStringLiteral("WorkTuesday"));
    StorePlain(1, QDate(2024, 12, 10), QStringLiteral("HomeTuesday"));
    StorePlain(1, QDate(2024, 12, 15), QStringLiteral("HomeSunday"));
    form->SelectPageTab(3);
    ASSERT_TRUE(setup->Option10->isChecked());
    ASSERT_FALSE(setup->Command1->isEnabled());
    OpenPrintSetup();
    EXPECT_TRUE(setup->Option10->isChecked());
    setup->Option6->click();
    const auto words = PrintAndRead();

    ExpectInColumn(words, QStringLiteral("WorkTuesday"), 1, 7);
    ExpectInColumn(words, QStringLiteral("HomeTuesday"), 1, 7);
    ExpectInColumn(words, QStringLiteral("HomeSunday"), 6, 7);
    const QString text = PdfReader::LayoutText(Out());
    EXPECT_TRUE(text.contains(QStringLiteral("Home Calendar...")));
    // The title names the summary, not one of the pages it shows.
    EXPECT_TRUE(text.contains(QStringLiteral("Team Plans - Summary - December 2024")));
    EXPECT_FALSE(text.contains(QStringLiteral("Work Calendar - December")));
    // One week only.
    EXPECT_TRUE(PdfReader::Find(words, QStringLiteral("12/16/2024")).empty());
}

TEST_F(PrintedPages, TextTooLongForItsCellIsCutAndReported) {
    QString body;
    for (int line = 1; line <= 120; ++line)
        body += QStringLiteral("Line%1\\par ").arg(line);
    Store(0, QDate(2024, 12, 10), body);
    OpenPrintSetup();
    setup->Option8->click();
    setup->Option6->click();
    dialogs.ExpectMessage(QStringLiteral("Printing Overflow Warning"),
                          QStringLiteral("You have selected a print format that does not provide "
                                         "cells large enough to display all the data on the "
                                         "printed page. Try selecting a larger format."),
                          MessageStyle::Information, DialogAnswer::Ok);
    const auto words = PrintAndRead();

    const QString text = PdfReader::LayoutText(Out());
    EXPECT_TRUE(
        text.contains(QStringLiteral("Some cells contain too much data to show on this format.")));
    ExpectInColumn(words, QStringLiteral("Line1"), 1, 7, 0, 2);
    EXPECT_TRUE(PdfReader::Find(words, QStringLiteral("Line120")).empty());
    // Cut at a whole line inside the first band.
    double lowest = 0;
    for (const auto& w : PdfReader::Find(words, QStringLiteral("Line")))
        lowest = std::max(lowest, w.box.bottom());
    EXPECT_LT(lowest, PointsOf(540 + kLetterHeight / 2));

    // The warning line is red.
    const auto warning = PdfReader::Find(words, QStringLiteral("contain"));
    ASSERT_EQ(warning.size(), 1u);
    const QImage image = PdfReader::Render(Out(), 150);
    const QRectF box(warning[0].box.topLeft() * 150 / 72, warning[0].box.bottomRight() * 150 / 72);
    bool red = false;
    for (int y = int(box.top()); y <= int(box.bottom()) && !red; ++y)
        for (int x = int(box.left()); x <= int(box.right()) && !red; ++x) {
            const QColor c = image.pixelColor(x, y);
            red = c.red() > 200 && c.green() < 60 && c.blue() < 60;
        }
    EXPECT_TRUE(red);
}

TEST_F(PrintedPages, EveryCopyIsAJobOfItsOwn) {
    for (int d = 0; d < 14; ++d)
        StorePlain(0, kMonday.addDays(d), QStringLiteral("Note%1").arg(9 + d));
    OpenPrintSetup();
    setup->Option8->click();
    setup->Option5->click();
    setup->UpDown1Up->click();
    // Typed copies are not read; the spinner's are.
    setup->Text1->setText(QStringLiteral("5"));
    EXPECT_EQ(state.Print.PrintCopies, 2);
    setup->Command2->click();

    ASSERT_TRUE(QFile::exists(Out(1)));
    ASSERT_TRUE(QFile::exists(Out(2)));
    EXPECT_FALSE(QFile::exists(Out(3)));
    // The second copy is the same two weeks as the first.
    for (int copy : {1, 2}) {
        EXPECT_EQ(PdfReader::Pages(Out(copy)), 1);
        EXPECT_EQ(PdfReader::Find(PdfReader::Words(Out(copy)), QStringLiteral("Note20")).size(),
                  1u);
    }
}

TEST_F(PrintedPages, TheWeekOnShowStaysWhileAMondayWeekIsPrinted) {
    // The user looks at Wednesday to Sunday and prints one week: the page
    // holds Monday to Sunday, and the view never leaves Wednesday.
    StorePlain(0, QDate(2024, 12, 9), QStringLiteral("MondayNote"));
    state.View().WeekStartDay = 4;
    form->RefreshViews();
    OpenPrintSetup();
    EXPECT_EQ(form->WeekView().DateTextBox[0]->Text(), QStringLiteral("Wed,  12/11/2024"));
    setup->Option7->click();
    setup->Command2->click();
    EXPECT_EQ(PdfReader::Find(PdfReader::Words(Out()), QStringLiteral("MondayNote")).size(), 1u);
    EXPECT_EQ(state.View().WeekStartDay, 4);
    EXPECT_EQ(form->WeekView().DateTextBox[0]->Text(), QStringLiteral("Wed,  12/11/2024"));
}

TEST_F(PrintedPages, A4PortraitMonth) {
    StorePlain(0, QDate(2024, 12, 18), QStringLiteral("MidMonth"));
    OpenPrintSetup();
    setup->Option12->click();
    setup->Option3->click();
    setup->Option9->click();
    setup->Option6->click();
    const auto words = PrintAndRead();

    const QImage page = PdfReader::Render(Out(), 72);
    EXPECT_NEAR(page.width(), 595, 1);
    EXPECT_NEAR(page.height(), 842, 1);
    const int column = static_cast<int>(std::lround((11906 - 1620) / 7.0));
    const auto mid = PdfReader::Find(words, QStringLiteral("MidMonth"));
    ASSERT_EQ(mid.size(), 1u);
    EXPECT_EQ(ColumnAt(mid[0].box.center().x(), column, 7), 2);
    EXPECT_EQ(setup->Pages().Work().PrintAreaWidth, 11906 - 1620);
}

namespace {

// Two words' boxes overlap (boxes that only touch do not).
bool Overlap(const QRectF& a, const QRectF& b) {
    return a.adjusted(0.5, 0.5, -0.5, -0.5).intersects(b.adjusted(0.5, 0.5, -0.5, -0.5));
}

// Red pixels of the rendered page inside a box given in points.
int RedPixels(const QImage& image, const QRectF& points, int dpi) {
    const QRect box(QPointF(points.topLeft() * dpi / 72).toPoint(),
                    QPointF(points.bottomRight() * dpi / 72).toPoint());
    int red = 0;
    for (int y = std::max(0, box.top()); y <= std::min(image.height() - 1, box.bottom()); ++y)
        for (int x = std::max(0, box.left()); x <= std::min(image.width() - 1, box.right()); ++x) {
            const QColor c = image.pixelColor(x, y);
            red += c.red() > 200 && c.green() < 80 && c.blue() < 80 ? 1 : 0;
        }
    return red;
}

} // namespace

// On portrait paper the footer line is too short for the overflow warning
// between the page's "Last modified" note and the printing time: the
// warning stands below them, and the cut cell shows a red line.
TEST_F(PrintedPages, OnPortraitPaperTheOverflowWarningStandsClearOfTheFooterNotes) {
    QString body;
    for (int line = 1; line <= 120; ++line)
        body += QStringLiteral("Line%1\\par ").arg(line);
    Store(0, QDate(2024, 12, 10), body);
    StorePlain(0, QDate(2024, 12, 12), QStringLiteral("ShortThursday"));
    OpenPrintSetup();
    setup->Option1->click();
    setup->Option3->click();
    setup->Option8->click();
    setup->Option6->click();
    dialogs.ExpectMessageContaining(QStringLiteral("Printing Overflow Warning"),
                                    QStringLiteral("larger format"), DialogAnswer::Ok);
    const auto words = PrintAndRead();

    std::vector<PdfReader::Word> warning;
    for (const char* part : {"Some", "cells", "contain", "too", "much", "data", "format."})
        for (const auto& w : PdfReader::FindExact(words, QString::fromLatin1(part)))
            warning.push_back(w);
    ASSERT_GE(warning.size(), 7u);
    std::vector<PdfReader::Word> notes;
    for (const char* part : {"Last", "modified", "12/10/2024", "9:00", "AM", "by", "Pat", "Printed",
                             "12/11/2024", "10:00"})
        for (const auto& w : PdfReader::FindExact(words, QString::fromLatin1(part)))
            notes.push_back(w);
    ASSERT_GE(notes.size(), 10u);
    for (const auto& w : warning)
        for (const auto& n : notes)
            EXPECT_FALSE(Overlap(w.box, n.box))
                << w.text.toStdString() << " covers " << n.text.toStdString();

    // The red line in Tuesday's cell (column 1 of the first band), none in
    // Thursday's.
    const int column = static_cast<int>(std::lround(10620 / 7.0));
    const double bandBottom = PointsOf(540 + 13860 / 2);
    auto cellBox = [&](int c) {
        return QRectF(QPointF(PointsOf(360 + c * column), PointsOf(1080)),
                      QPointF(PointsOf(360 + (c + 1) * column), bandBottom))
            .adjusted(2, 2, -2, -2);
    };
    const QImage image = PdfReader::Render(Out(), 150);
    ASSERT_FALSE(image.isNull());
    EXPECT_GT(RedPixels(image, cellBox(1), 150), 0);
    EXPECT_EQ(RedPixels(image, cellBox(3), 150), 0);
}

// Seven days on Letter portrait make narrow columns, and the C locale's
// dates ("Mon,  9 Dec 2024") are long: every heading stays in its column.
TEST_F(PrintedPages, WeekHeadingsStayInsideNarrowColumns) {
    QLocale::setDefault(QLocale::c());
    // The labels are written anew for other days only: a week later, then
    // back.
    state.View().CurrentDate = state.View().ShownDate = state.Today().addDays(7);
    form->RefreshViews();
    state.View().CurrentDate = state.View().ShownDate = state.Today();
    form->RefreshViews();
    OpenPrintSetup();
    setup->Option1->click();
    setup->Option3->click();
    setup->Option7->click();
    setup->Option6->click();
    const auto words = PrintAndRead();

    const int column = static_cast<int>(std::lround(10620 / 7.0));
    int months = 0;
    for (const PdfReader::Word& w : words) {
        const double middle = w.box.center().y();
        if (middle < PointsOf(540) || middle > PointsOf(1080))
            continue;
        months += w.text == QStringLiteral("Dec") ? 1 : 0;
        const int c = ColumnAt(w.box.center().x(), column, 7);
        ASSERT_GE(c, 0) << w.text.toStdString();
        EXPECT_GT(w.box.left(), PointsOf(360 + c * column)) << w.text.toStdString();
        EXPECT_LT(w.box.right(), PointsOf(360 + (c + 1) * column)) << w.text.toStdString();
    }
    EXPECT_EQ(months, 7); // "Mon,  9 Dec 2024" and the six days after it
}
