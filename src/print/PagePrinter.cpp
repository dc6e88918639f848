#include "print/PagePrinter.h"

#include "controls/RichTextBox.h"
#include "richtext/RtfObjects.h"
#include "state/AppState.h"
#include "state/Dialogs.h"
#include "state/LockSession.h"
#include "state/Ports.h"
#include "state/StateOperations.h"
#include "store/DateKeys.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QLocale>
#include <QPrinter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <memory>

namespace {

const QColor kGrey(0xC0, 0xC0, 0xC0); // day numbers of the months around
constexpr int kLineWidth = 4;         // printer pixels
// The red line under the last whole line of a cut cell, in twips: thick
// enough to be seen at a glance.
constexpr int kCutLineWidth = 20;
// Twips between the footer line and a second footer line below it.
constexpr int kFooterLineGap = 60;
// Headings are never set smaller than this to fit their column.
constexpr double kSmallestHeading = 6;

// Where the text of a laid-out document must stop to stay within `limit`
// (pixels from its top): the top of the first line that reaches below it,
// and that line's first character; the whole height and -1 when all fits.
struct Cut {
    qreal bottom = 0;
    int firstCharacter = -1;
};

Cut FindCut(QTextDocument& doc, qreal limit) {
    Cut cut;
    cut.bottom = limit;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        if (layout == nullptr)
            continue;
        const qreal top = layout->position().y();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            // A hair of tolerance: a line that ends exactly on the edge fits.
            if (top + line.y() + line.height() > limit + 0.5) {
                cut.bottom = top + line.y();
                cut.firstCharacter = block.position() + line.textStart();
                return cut;
            }
        }
    }
    return cut;
}

} // namespace

PagePrinter::PagePrinter(AppState& state, Dialogs& dialogs, Ports& ports)
    : state_(state), dialogs_(dialogs), ports_(ports) {}

QString PagePrinter::Title(PrintPeriod period) const {
    // The summary shows every page, so its title names no page of its own.
    const QString page =
        period == PrintPeriod::Summary
            ? QStringLiteral("Summary")
            : state_.PageFormCaptions[static_cast<std::size_t>(state_.ShownPageSlot())];
    return state_.RecentNames[0] + QStringLiteral(" - ") + page + QStringLiteral(" - ") +
           QLocale().toString(state_.ShownDate, QStringLiteral("MMMM yyyy"));
}

void PagePrinter::SaveEdits() {
    // What the user typed is stored, and the page given free, before the
    // views are read and refilled.
    if (state_.Locks().EditingLocked()) {
        ports_.ViewWindow().SaveDayCells();
        ports_.Ops().UnlockCalendar();
    }
}

bool PagePrinter::BeginPage(QPrinter& printer) {
    if (!painter_.begin(&printer))
        return false;
    dpi_ = printer.logicalDpiY() > 0 ? printer.logicalDpiY() : 1200;
    painter_.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(Qt::black);
    pen.setWidthF(kLineWidth);
    painter_.setPen(pen);
    return true;
}

void PagePrinter::DrawLines(const std::vector<QLine>& lines) {
    QPen pen(Qt::black);
    pen.setWidthF(kLineWidth);
    pen.setCapStyle(Qt::SquareCap);
    painter_.setPen(pen);
    for (const QLine& line : lines)
        painter_.drawLine(QPointF(Px(line.x1()), Px(line.y1())),
                          QPointF(Px(line.x2()), Px(line.y2())));
}

void PagePrinter::SetFont(int points, bool bold) {
    QFont font(QStringLiteral("Times New Roman"));
    font.setPointSize(points);
    font.setBold(bold);
    painter_.setFont(font);
}

double PagePrinter::TextWidth(const QString& text) const {
    return TwipsOf(QFontMetricsF(painter_.font(), painter_.device()).horizontalAdvance(text));
}

double PagePrinter::TextHeight() const {
    return TwipsOf(QFontMetricsF(painter_.font(), painter_.device()).height());
}

void PagePrinter::DrawText(const QString& text, double x, double y) {
    const QFontMetricsF metrics(painter_.font(), painter_.device());
    painter_.drawText(QPointF(Px(x), Px(y) + metrics.ascent()), text);
}

void PagePrinter::DrawCentred(const QString& text, double x, double centreY) {
    DrawText(text, x - TextWidth(text) / 2, centreY - TextHeight() / 2);
}

void PagePrinter::DrawHeading(const QString& text, double x, double centreY, double columnWidth) {
    // A heading stays inside its column: where the locale's date or
    // weekday is too long for a narrow column (seven days on portrait
    // paper), it is set smaller, 60 twips clear of each line.
    const QFont font = painter_.font();
    const double room = columnWidth - 120;
    QFont fitted = font;
    while (TextWidth(text) > room && fitted.pointSizeF() > kSmallestHeading) {
        fitted.setPointSizeF(fitted.pointSizeF() - 0.5);
        painter_.setFont(fitted);
    }
    DrawCentred(text, x, centreY);
    painter_.setFont(font);
}

void PagePrinter::ShowStrip(int weekStartDay) {
    state_.WeekStartDay = weekStartDay;
    // The "Shift" button offers the other strip, as always.
    ports_.MainWindow().SetShiftButton(weekStartDay == 4 ? ShiftButtonState::MonToFri
                                                         : ShiftButtonState::WedToSun);
    ports_.ViewWindow().RefreshViews();
}

void PagePrinter::RenderCellText(RichTextBox* box, const TwipsRect& rect) {
    if (box == nullptr || !painter_.isActive() || rect.Width() <= 0 || rect.Height() <= 0)
        return;
    state_.PrintTextLength = static_cast<int>(box->Text().size());
    if (box->document()->isEmpty())
        return;
    // The box's own document, laid out again for the printer: its fonts are
    // measured at the printer's resolution and its lines wrap at the cell's
    // width.
    std::unique_ptr<QTextDocument> doc(box->document()->clone());
    RtfObjects::install(*doc); // pictures and boxes are drawn on the page too
    doc->setDocumentMargin(0);
    doc->documentLayout()->setPaintDevice(painter_.device());
    doc->setTextWidth(Px(rect.Width()));
    const qreal height = Px(rect.Height());
    const Cut cut = FindCut(*doc, height);
    if (cut.firstCharacter >= 0 && cut.firstCharacter < state_.PrintTextLength)
        state_.PrintOverflow = true;

    painter_.save();
    painter_.translate(Px(rect.left), Px(rect.top));
    const QRectF clip(0, 0, Px(rect.Width()), cut.bottom);
    painter_.setClipRect(clip);
    QAbstractTextDocumentLayout::PaintContext context;
    // The layout skips the lines that lie wholly outside this: the text
    // that did not fit is not put on the page at all (clipped text would
    // still be in a PDF, found by a search).
    context.clip = QRectF(0, 0, clip.width(), std::max<qreal>(0, cut.bottom - 1));
    context.palette.setColor(QPalette::Text, Qt::black);
    doc->documentLayout()->draw(&painter_, context);
    painter_.restore();

    if (cut.firstCharacter >= 0) {
        // The cell shows where its text was cut: a red line across it, just
        // under the last line printed.
        QPen red(Qt::red);
        red.setWidthF(Px(kCutLineWidth));
        red.setCapStyle(Qt::FlatCap);
        painter_.save();
        painter_.setPen(red);
        const double y = Px(rect.top) + std::min(cut.bottom + Px(kCutLineWidth), height);
        painter_.drawLine(QPointF(Px(rect.left), y), QPointF(Px(rect.right), y));
        painter_.restore();
    }
}

void PagePrinter::Footer(int footerY, int centreX, int gridRight) {
    SetFont(10);
    ViewWindowPort& view = ports_.ViewWindow();
    const QString modified = view.PageTabToolTip(view.SelectedPageTab());
    const QString printed =
        QStringLiteral("Printed ") + LocaleDateTimeText(state_.Now(), QLocale());
    painter_.setPen(Qt::black);
    DrawText(modified, 360, footerY);
    DrawText(printed, gridRight - TextWidth(printed), footerY);
    if (state_.PrintOverflow) {
        const QString warning =
            QStringLiteral("Some cells contain too much data to show on this format.");
        // Centred on the footer line where it stands clear of the two notes
        // beside it; on narrower paper (portrait) it would cover them, and
        // takes the line below instead.
        const double left = centreX - TextWidth(warning) / 2;
        const double right = left + TextWidth(warning);
        const double gap = 120;
        const bool fits = (modified.isEmpty() || left >= 360 + TextWidth(modified) + gap) &&
                          right <= gridRight - TextWidth(printed) - gap;
        painter_.setPen(Qt::red);
        DrawText(warning, left, fits ? footerY : footerY + TextHeight() + kFooterLineGap);
        painter_.setPen(Qt::black);
        dialogs_.Message(QStringLiteral("Printing Overflow Warning"),
                         QStringLiteral("You have selected a print format that does not provide "
                                        "cells large enough to display all the data on the "
                                        "printed page. Try selecting a larger format."),
                         MessageStyle::Information);
    }
}

bool PagePrinter::PrintWeekPage(QPrinter& printer, PrintPeriod period, int paperCode,
                                int orientation) {
    const QString title = Title(period);
    SaveEdits();
    const bool twoWeeks = period == PrintPeriod::TwoWeeks;
    const WeekPageLayout page(PaperAreaOrLegal(paperCode, orientation), state_.PrintWeekDays,
                              twoWeeks);
    state_.PrintAreaWidth = page.areaWidth;
    state_.PrintAreaHeight = page.areaHeight;
    state_.PrintColumnWidth = page.columnWidth;
    // While the page is read the strips hold still: the period's flag keeps
    // the refills from moving the five-day strip with the date.
    state_.PrintOneWeek = !twoWeeks;
    state_.PrintTwoWeeks = twoWeeks;
    const int weekStart = state_.WeekStartDay;

    ViewWindowPort& view = ports_.ViewWindow();
    if (!BeginPage(printer)) {
        state_.PrintOneWeek = state_.PrintTwoWeeks = false;
        return false;
    }
    DrawLines(page.Lines());
    SetFont(16);
    DrawText(title, page.CentreX() - TextWidth(title) / 2, 0);

    // Headings: Monday to Friday from the Monday strip, Saturday and Sunday
    // from the Wednesday strip.
    SetFont(10);
    ShowStrip(2);
    for (int band = 0; band < page.Bands(); ++band)
        for (int i = 0; i < 5; ++i)
            DrawHeading(view.DateTextBoxText(5 * band + i), page.HeadingCentreX(i),
                        page.HeadingCentreY(band), page.columnWidth);
    if (page.weekDays == 7) {
        ShowStrip(4);
        for (int band = 0; band < page.Bands(); ++band)
            for (int i = 3; i < 5; ++i)
                DrawHeading(view.DateTextBoxText(5 * band + i), page.HeadingCentreX(i + 2),
                            page.HeadingCentreY(band), page.columnWidth);
        ShowStrip(2);
    }

    // The day texts, the same way.
    for (int band = 0; band < page.Bands(); ++band)
        for (int i = 0; i < 5; ++i)
            RenderCellText(view.DayTextBox(5 * band + i), page.Cell(band, i));
    if (page.weekDays == 7) {
        ShowStrip(4);
        for (int band = 0; band < page.Bands(); ++band)
            for (int i = 3; i < 5; ++i)
                RenderCellText(view.DayTextBox(5 * band + i), page.Cell(band, i + 2));
    }

    Footer(page.FooterY(), page.CentreX(), page.GridRight());
    const bool ended = painter_.end();

    // The views as they were before the page: the strip the page found and
    // the Shift button to match; the strip follows the date again.
    state_.PrintOneWeek = false;
    state_.PrintTwoWeeks = false;
    state_.WeekStartDay = weekStart;
    ports_.MainWindow().SetShiftButton(ShiftButtonFor(state_));
    view.RefreshViews();
    return ended;
}

bool PagePrinter::PrintMonthPage(QPrinter& printer, int paperCode, int orientation) {
    const QString title = Title(PrintPeriod::Month);
    SaveEdits();
    ViewWindowPort& view = ports_.ViewWindow();
    const MonthPageLayout page(PaperAreaOrLegal(paperCode, orientation), state_.PrintWeekDays,
                               state_.MonthRows);
    state_.PrintAreaWidth = page.areaWidth;
    state_.PrintAreaHeight = page.areaHeight;
    state_.PrintColumnWidth = page.columnWidth;
    if (!BeginPage(printer))
        return false;

    DrawLines(page.Lines());
    SetFont(16);
    DrawText(title, page.CentreX() - TextWidth(title) / 2, 0);
    SetFont(12);
    for (int c = 0; c < page.weekDays; ++c)
        DrawHeading(view.DayofWeekBoxText(c), page.HeadingCentreX(c), page.HeadingCentreY(),
                    page.columnWidth);

    const QDate shown = state_.ShownDate;
    for (int r = 0; r < page.rows; ++r) {
        for (int c = 0; c < page.weekDays; ++c) {
            // The month view's cells, in its columns: with five days a row
            // is Monday to Friday, its first five cells.
            const int i = 7 * r + c;
            const QDate date = view.MonthCellDate(i);
            const bool otherMonth =
                date.isValid() && (date.month() != shown.month() || date.year() != shown.year());
            SetFont(12);
            painter_.setPen(otherMonth ? kGrey : QColor(Qt::black));
            const QPoint number = page.DayNumber(r, c);
            DrawText(view.MonthDateBoxText(i), number.x(), number.y());
            painter_.setPen(Qt::black);
            RenderCellText(view.MonthTextBox(i), page.Cell(r, c));
        }
    }

    Footer(page.FooterY(), page.CentreX(), page.GridRight());
    return painter_.end();
}
