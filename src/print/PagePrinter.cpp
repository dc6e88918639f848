#include "print/PagePrinter.h"

#include "controls/RichTextBox.h"
#include "richtext/RtfObjects.h"
#include "richtext/RtfReader.h"
#include "state/AppState.h"
#include "state/Dialogs.h"
#include "state/StateOperations.h"
#include "state/SummaryText.h"
#include "state/ViewDates.h"
#include "store/DateKeys.h"
#include "store/LockRows.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QLocale>
#include <QPrinter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <memory>
#include <vector>

namespace {

// Day numbers of the months around.
const QColor kGrey(kOtherMonthNumberGrey, kOtherMonthNumberGrey, kOtherMonthNumberGrey);
constexpr int kLineWidth = 4; // printer pixels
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

PagePrinter::PagePrinter(AppState& state, Dialogs& dialogs) : state_(state), dialogs_(dialogs) {}

PagePrinter::~PagePrinter() = default;

QString PagePrinter::Title(PrintPeriod period) const {
    // The summary shows every page, so its title names no page of its own.
    const QString page =
        period == PrintPeriod::Summary
            ? QStringLiteral("Summary")
            : state_.Setup.PageFormCaptions[static_cast<std::size_t>(state_.ShownPageSlot())];
    return state_.Files.RecentNames[0] + QStringLiteral(" - ") + page + QStringLiteral(" - ") +
           QLocale().toString(state_.View().ShownDate, QStringLiteral("MMMM yyyy"));
}

bool PagePrinter::BeginPage(QPrinter& printer) {
    if (!painter_.begin(&printer))
        return false;
    work_.PrintOverflow = false;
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

bool PagePrinter::ReadTexts(std::span<const QDate> dates, bool summary) {
    summary_ = summary;
    texts_ = {};
    bool read = true;
    if (summary) {
        texts_ = ReadSummaryTexts(state_, dates);
        for (const DayTexts& page : texts_)
            read = read && page.status.ok();
    } else if (PageTable* page = state_.Edit.CurrentPageTable; page != nullptr && page->IsOpen()) {
        texts_[0] = ReadDayTexts(*page, dates);
        read = texts_[0].status.ok();
    }
    // (No page open: its cells print empty, as the view shows them.)
    if (!read)
        dialogs_.Message(QStringLiteral("Data Read Error"),
                         QStringLiteral("The calendar file is busy or cannot be read just now, so "
                                        "the page was not printed. Please try again in a moment."),
                         MessageStyle::Information);
    return read;
}

RichTextBox* PagePrinter::Cell(std::size_t day) {
    if (!cell_) {
        // Made at the first page, not with the program's windows.
        cell_ = std::make_unique<RichTextBox>();
        cell_->setUndoRedoEnabled(false);
    }
    if (summary_) {
        cell_->clear();
        ComposeSummaryDay(*cell_->document(), state_, texts_, day);
        return cell_.get();
    }
    const std::vector<std::optional<QString>>& texts = texts_[0].texts;
    if (day < texts.size() && texts[day])
        RtfReader::read(*texts[day], *cell_->document());
    else
        cell_->clear();
    return cell_.get();
}

void PagePrinter::RenderCellText(RichTextBox* box, const TwipsRect& rect) {
    if (box == nullptr || !painter_.isActive() || rect.Width() <= 0 || rect.Height() <= 0)
        return;
    work_.PrintTextLength = static_cast<int>(box->Text().size());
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
    if (cut.firstCharacter >= 0 && cut.firstCharacter < work_.PrintTextLength)
        work_.PrintOverflow = true;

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

QString PagePrinter::LastModifiedNote() {
    // The tabs are one for each page in use, in page order, then the
    // summary tab; tab k bears the time of lock row k, whatever page it
    // stands for, and a row never taken gives no note.
    int position = 0;
    if (state_.Edit.SelectedTabCaption == QLatin1String("Summary")) {
        position = state_.Setup.PageTabCount;
    } else if (AppState::IsPageSlot(state_.Edit.CurrentSlot) &&
               !state_.Setup.PageFormCaptions[static_cast<std::size_t>(state_.Edit.CurrentSlot)]
                    .isEmpty()) {
        position = 1;
        for (int slot = 0; slot < state_.Edit.CurrentSlot; ++slot)
            position +=
                state_.Setup.PageFormCaptions[static_cast<std::size_t>(slot)].isEmpty() ? 0 : 1;
    }
    const std::vector<LockRowInfo> rows = state_.CalendarDatabase.ReadLockRows();
    if (position < 1 || position > static_cast<int>(rows.size()))
        return {};
    const LockRowInfo& row = rows[static_cast<std::size_t>(position - 1)];
    return row.lockTime.isValid() ? LastModifiedTip(row) : QString();
}

void PagePrinter::Footer(int footerY, int centreX, int gridRight) {
    SetFont(10);
    const QString modified = LastModifiedNote();
    const QString printed =
        QStringLiteral("Printed ") + LocaleDateTimeText(state_.Now(), QLocale());
    painter_.setPen(Qt::black);
    DrawText(modified, 360, footerY);
    DrawText(printed, gridRight - TextWidth(printed), footerY);
    if (work_.PrintOverflow) {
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

PageOutcome PagePrinter::PrintWeekPage(QPrinter& printer, PrintPeriod period, int paperCode,
                                       int orientation) {
    const QString title = Title(period);
    const bool twoWeeks = period == PrintPeriod::TwoWeeks;
    const WeekPageLayout page(PaperAreaOrLegal(paperCode, orientation), state_.Print.PrintWeekDays,
                              twoWeeks);
    work_ = PageWork();
    work_.PrintAreaWidth = page.areaWidth;
    work_.PrintAreaHeight = page.areaHeight;
    work_.PrintColumnWidth = page.columnWidth;
    // The days of the week view's Monday strip, band by band: Monday to
    // Friday, with seven days the Saturday and Sunday that its Wednesday
    // strip shows after them.
    const std::vector<std::vector<QDate>> days =
        WeekPageDays(WeekMonday(state_.View().ShownDate), page.weekDays, page.Bands());
    std::vector<QDate> dates;
    for (const std::vector<QDate>& band : days)
        dates.insert(dates.end(), band.begin(), band.end());
    const bool read = ReadTexts(dates, period == PrintPeriod::Summary);
    // After a week page the strips follow the date again.
    state_.Print.PrintOneWeek = false;
    state_.Print.PrintTwoWeeks = false;
    if (!read)
        return PageOutcome::TextsUnread;
    if (!BeginPage(printer))
        return PageOutcome::PrinterFailed;

    DrawLines(page.Lines());
    SetFont(16);
    DrawText(title, page.CentreX() - TextWidth(title) / 2, 0);
    SetFont(10);
    for (int band = 0; band < page.Bands(); ++band)
        for (int c = 0; c < page.weekDays; ++c)
            DrawHeading(
                DateLabel(days[static_cast<std::size_t>(band)][static_cast<std::size_t>(c)]),
                page.HeadingCentreX(c), page.HeadingCentreY(band), page.columnWidth);
    for (int band = 0; band < page.Bands(); ++band)
        for (int c = 0; c < page.weekDays; ++c)
            RenderCellText(Cell(static_cast<std::size_t>(band * page.weekDays + c)),
                           page.Cell(band, c));

    Footer(page.FooterY(), page.CentreX(), page.GridRight());
    return painter_.end() ? PageOutcome::Printed : PageOutcome::PrinterFailed;
}

PageOutcome PagePrinter::PrintMonthPage(QPrinter& printer, int paperCode, int orientation) {
    const QString title = Title(PrintPeriod::Month);
    // The month view's grid for the shown month: its rows, and the column
    // each day stands in.
    const bool sundayFirst = IsSundayFirst(state_);
    const MonthGrid grid =
        ComputeMonthGrid(state_.View().ShownDate, state_.View().MonthWeekDays, sundayFirst);
    const MonthPageLayout page(PaperAreaOrLegal(paperCode, orientation), state_.Print.PrintWeekDays,
                               grid.rows);
    work_ = PageWork();
    work_.PrintAreaWidth = page.areaWidth;
    work_.PrintAreaHeight = page.areaHeight;
    work_.PrintColumnWidth = page.columnWidth;
    // The cells with a text: the days of the month, and the days around it
    // where the view shows more than the current month.
    const QDate shown = state_.View().ShownDate;
    std::vector<QDate> dates;
    std::array<int, 42> dayOfCell{}; // index into `dates`, -1 for none
    dayOfCell.fill(-1);
    for (int k = 0; k < 42; ++k) {
        const bool inMonth = k >= grid.firstCell && k < grid.firstCell + grid.daysInMonth;
        if (inMonth || !state_.Setup.CurrentMonthOnly) {
            dayOfCell[static_cast<std::size_t>(k)] = static_cast<int>(dates.size());
            dates.push_back(grid.CellDate(k));
        }
    }
    if (!ReadTexts(dates, false))
        return PageOutcome::TextsUnread;
    if (!BeginPage(printer))
        return PageOutcome::PrinterFailed;

    DrawLines(page.Lines());
    SetFont(16);
    DrawText(title, page.CentreX() - TextWidth(title) / 2, 0);
    SetFont(12);
    const bool headingsFromSunday = sundayFirst && state_.View().MonthWeekDays != 5;
    for (int c = 0; c < page.weekDays; ++c)
        DrawHeading(MonthColumnHeading(c, headingsFromSunday), page.HeadingCentreX(c),
                    page.HeadingCentreY(), page.columnWidth);

    for (int r = 0; r < page.rows; ++r) {
        for (int c = 0; c < page.weekDays; ++c) {
            // The month view's cells, in its columns: with five days a row
            // is Monday to Friday, its first five cells.
            const int i = 7 * r + c;
            const QDate date = grid.CellDate(i);
            const bool otherMonth =
                date.isValid() && (date.month() != shown.month() || date.year() != shown.year());
            SetFont(12);
            painter_.setPen(otherMonth ? kGrey : QColor(Qt::black));
            const QPoint number = page.DayNumber(r, c);
            DrawText(QString::number(date.day()), number.x(), number.y());
            painter_.setPen(Qt::black);
            const int day = dayOfCell[static_cast<std::size_t>(i)];
            if (day >= 0)
                RenderCellText(Cell(static_cast<std::size_t>(day)), page.Cell(r, c));
            else
                work_.PrintTextLength = 0;
        }
    }

    Footer(page.FooterY(), page.CentreX(), page.GridRight());
    return painter_.end() ? PageOutcome::Printed : PageOutcome::PrinterFailed;
}
