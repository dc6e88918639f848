#pragma once

#include "print/PrintGeometry.h"
#include "print/PrintPeriod.h"

#include <QPainter>
#include <QString>

struct AppState;
class Dialogs;
class Ports;
class QFont;
class QPrinter;
class RichTextBox;

// Prints the week and month pages from what the views show: the views are
// refilled for the period, and their labels and day texts are drawn onto a
// ruled grid. Each page is one print job on the printer given.
class PagePrinter {
public:
    PagePrinter(AppState& state, Dialogs& dialogs, Ports& ports);

    // One week page (one week, two weeks or the summary week), begun and
    // ended on `printer`; `paperCode` and `orientation` choose the grid.
    // False when the printer could not be started.
    bool PrintWeekPage(QPrinter& printer, PrintPeriod period, int paperCode, int orientation);
    // One month page of the month the views show, in the month view's
    // columns and rows.
    bool PrintMonthPage(QPrinter& printer, int paperCode, int orientation);

    // Lays the whole text of `box` out into the rectangle (twips of the
    // page) at the printer's resolution and draws what fits: whole lines
    // down to the rectangle's bottom. Sets AppState.PrintOverflow when text
    // is left over.
    void RenderCellText(RichTextBox* box, const TwipsRect& rect);

    // The title of both pages: calendar, page caption (or "Summary") and
    // month.
    QString Title(PrintPeriod period) const;

private:
    bool BeginPage(QPrinter& printer);
    void SaveEdits();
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
    // The week strip from Monday (2) or Wednesday (4), refilled.
    void ShowStrip(int weekStartDay);
    void Footer(int footerY, int centreX, int gridRight);

    AppState& state_;
    Dialogs& dialogs_;
    Ports& ports_;
    QPainter painter_;
    double dpi_ = 1200;
};
