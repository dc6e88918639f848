#pragma once

#include "print/rules/PrintGeometry.h"
#include "print/rules/PrintPeriod.h"
#include "store/DayEntries.h"

#include <QPainter>
#include <QString>

#include <array>
#include <memory>
#include <span>

struct AppState;
class Dialogs;
class QFont;
class QPrinter;
class RichTextBox;

// What became of a page.
enum class PageOutcome {
    Printed,
    PrinterFailed, // the printer could not be started or the job not ended
    TextsUnread,   // the day texts could not be read (the user has been told)
};

// Prints the week and month pages of the period the views stand at (the
// shown date, the page on show, the print choices): the day texts are read
// from the calendar file and labelled by the views' own rules, and drawn
// onto a ruled grid. The view window is never asked: a page can be printed
// with it hidden, and whatever it shows stays as it is. Each page is one
// print job on the printer given.
class PagePrinter {
public:
    PagePrinter(AppState& state, Dialogs& dialogs);
    ~PagePrinter();

    // One week page (one week, two weeks or the summary week), begun and
    // ended on `printer`; `paperCode` and `orientation` choose the grid.
    PageOutcome PrintWeekPage(QPrinter& printer, PrintPeriod period, int paperCode,
                              int orientation);
    // One month page of the shown month, in the month view's columns and
    // rows.
    PageOutcome PrintMonthPage(QPrinter& printer, int paperCode, int orientation);

    // Lays the whole text of `box` out into the rectangle (twips of the
    // page) at the printer's resolution and draws what fits: whole lines
    // down to the rectangle's bottom. Sets PrintOverflow when text is left
    // over.
    void RenderCellText(RichTextBox* box, const TwipsRect& rect);

    // The title of both pages: calendar, page caption (or "Summary") and
    // month.
    QString Title(PrintPeriod period) const;

    // The working values of the last page, under the names they always had.
    struct PageWork {
        int PrintAreaWidth = 0;  // twips, the grid
        int PrintAreaHeight = 0; //
        int PrintColumnWidth = 0;
        int PrintTextLength = 0;    // characters of the cell being rendered
        bool PrintOverflow = false; // some cell's text did not fit
    };
    const PageWork& Work() const { return work_; }

private:
    bool BeginPage(QPrinter& printer);
    double Px(double twips) const { return twips * dpi_ / 1440.0; }
    double TwipsOf(double pixels) const { return pixels * 1440.0 / dpi_; }
    void DrawLines(const std::vector<QLine>& lines);
    // Text with its top left corner at (x, y) in twips.
    void DrawText(const QString& text, double x, double y);
    // Text centred on x, its middle on y.
    void DrawCentred(const QString& text, double x, double centreY);
    // A column heading centred the same way, made smaller where the
    // column is too narrow for it.
    void DrawHeading(const QString& text, double x, double centreY, double columnWidth);
    double TextWidth(const QString& text) const;
    double TextHeight() const;
    void SetFont(int points, bool bold = true);
    // Reads the texts of `dates` for the page (every page's for the
    // summary). False, with the user told, when the file could not be read.
    bool ReadTexts(std::span<const QDate> dates, bool summary);
    // The cell box holding day `day` of the dates read.
    RichTextBox* Cell(std::size_t day);
    // The page's "last modified" note, as its tab's tip shows it.
    QString LastModifiedNote();
    void Footer(int footerY, int centreX, int gridRight);

    AppState& state_;
    Dialogs& dialogs_;
    QPainter painter_;
    double dpi_ = 1200;
    PageWork work_;
    // The texts read for the page: the page's own, or every page's for
    // the summary.
    std::array<DayTexts, 10> texts_;
    bool summary_ = false;
    // A cell box of the printer's own, never shown: a day's text is laid out
    // from the same document a view cell holds.
    std::unique_ptr<RichTextBox> cell_;
};
