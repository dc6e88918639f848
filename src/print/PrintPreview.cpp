/*
 * Shows a preview of the print page. PreviewPaper paints a PreviewDrawing of lines and texts whose
 * coordinates are in twips. PrintPreview builds that drawing from the current printer's page
 * layout, the print choices and the shown date. Draw fills the drawing and sizes it by a scale
 * taken from the screen and page sizes; PlacePictures then places the paper and a shadow widget
 * behind it, and runs again on every resize. The paper keeps a pointer to the window's drawing_,
 * which Draw rewrites in place. Each menu hides the window and passes control back to the print
 * setup.
 */
#include "print/PrintPreview.h"

#include "controls/DesktopColor.h"
#include "controls/Twips.h"
#include "print/CurrentPrinter.h"
#include "print/PrintSetup.h"
#include "print/rules/PrintGeometry.h"
#include "print/rules/PrintPeriod.h"
#include "state/AppState.h"
#include "state/Ports.h"
#include "state/StateOperations.h"
#include "state/ViewDates.h"
#include "store/DateKeys.h"

#include <QAction>
#include <QCloseEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>

#include <cmath>

namespace {

QFont PreviewFont(double points) {
    QFont font(QStringLiteral("Times New Roman"));
    // Scaled sizes such as 10 * a small scale can drop below one point, so they are held at 1.
    font.setPointSizeF(std::max(1.0, points));
    font.setBold(true);
    return font;
}

int Round(double value) {
    // lround rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
    return static_cast<int>(std::lround(value));
}

} // namespace

// --- The paper ----------------------------------------------------------------------

PreviewPaper::PreviewPaper(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    QPalette colours = palette();
    // The Window role takes the Base colour, so the paper is filled like a text surface in the
    // current palette.
    colours.setColor(QPalette::Window, palette().color(QPalette::Base));
    setPalette(colours);
}

void PreviewPaper::SetDrawing(const PreviewDrawing* drawing) {
    drawing_ = drawing;
    update();
}

void PreviewPaper::paintEvent(QPaintEvent*) {
    if (drawing_ == nullptr)
        return;
    QPainter painter(this);
    // There are 1440 twips to an inch, so at 96 dpi k is 1/15 and a line at 1440 twips lands at 96
    // pixels.
    const double k = logicalDpiX() / 1440.0;
    painter.setPen(QPen(palette().color(QPalette::Text), 1));
    for (const QLine& line : drawing_->lines)
        painter.drawLine(QPointF(line.x1() * k, line.y1() * k),
                         QPointF(line.x2() * k, line.y2() * k));
    const QColor ink = palette().color(QPalette::Text);
    const QColor grey(kOtherMonthNumberGrey, kOtherMonthNumberGrey, kOtherMonthNumberGrey);
    for (const PreviewDrawing::Text& text : drawing_->texts) {
        painter.setPen(text.otherMonth ? grey : ink);
        painter.setFont(PreviewFont(text.points));
        const QFontMetricsF metrics(painter.font(), this);
        // Stored positions are top-left corners, so the ascent is added to reach the baseline that
        // drawText expects.
        painter.drawText(QPointF(text.topLeft.x() * k, text.topLeft.y() * k + metrics.ascent()),
                         text.text);
    }
}

// --- The window ------------------------------------------------------------------------

PrintPreview::PrintPreview(AppState& state, Dialogs& dialogs, Ports& ports, PrintSetup& setup,
                           QWidget* parent)
    : QMainWindow(parent), state_(state), dialogs_(dialogs), ports_(ports), setup_(setup) {
    setObjectName(QStringLiteral("PrintPreview"));
    setWindowTitle(QStringLiteral("Print Preview"));
    // No control box: the window is left through its menus.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // While the preview is shown, input to the program's other windows is blocked.
    setWindowModality(Qt::ApplicationModal);

    mnuPrint = menuBar()->addAction(QStringLiteral("&Print"));
    mnuSetup = menuBar()->addAction(QStringLiteral("&Setup"));
    mnuClose = menuBar()->addAction(QStringLiteral("&Close"));
    connect(mnuPrint, &QAction::triggered, this, [this] { PrintClick(); });
    connect(mnuSetup, &QAction::triggered, this, [this] { SetupClick(); });
    connect(mnuClose, &QAction::triggered, this, [this] { CloseClick(); });

    area_ = new QWidget(this);
    setCentralWidget(area_);
    // Picture2 is created before Picture1, so as siblings the paper stacks above its shadow.
    Picture2 = new QWidget(area_);
    Picture2->setObjectName(QStringLiteral("Picture2"));
    Picture2->setAutoFillBackground(true);
    QPalette shadow = Picture2->palette();
    shadow.setColor(QPalette::Window, palette().color(QPalette::Inactive, QPalette::Dark));
    Picture2->setPalette(shadow);
    Picture1 = new PreviewPaper(area_);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    // The paper points at this window's own drawing_, which lives as long as the window.
    Picture1->SetDrawing(&drawing_);
}

void PrintPreview::ShowPreview() {
    // Maximised; the whole screen's working area also where no window
    // manager maximises it.
    if (const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
        setGeometry(screen->availableGeometry());
    showMaximized();
    activateWindow();
    Draw();
}

void PrintPreview::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // A redraw on every show means choices changed while the preview was hidden, for example in
    // Setup, appear the next time it opens.
    Draw();
}

void PrintPreview::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    PlacePictures();
}

double PrintPreview::TextHeight(double points) const {
    const QFontMetricsF metrics(PreviewFont(points), Picture1);
    // Converts pixel height to twips at the paper's dpi: 16 pixels at 96 dpi gives 240 twips.
    return metrics.height() * 1440.0 / Picture1->logicalDpiY();
}

double PrintPreview::TextWidth(const QString& text, double points) const {
    const QFontMetricsF metrics(PreviewFont(points), Picture1);
    return metrics.horizontalAdvance(text) * 1440.0 / Picture1->logicalDpiX();
}

void PrintPreview::AddCentred(const QString& text, double points, double centreX, double centreY) {
    // The stored corner is the centre less half the text's width and height, rounded to whole
    // twips.
    drawing_.texts.push_back({text,
                              QPoint(Round(centreX - TextWidth(text, points) / 2),
                                     Round(centreY - TextHeight(points) / 2)),
                              points});
}

void PrintPreview::Draw() {
    // The page as the current printer lays it out.
    const QPageLayout page = setup_.Printer().PageLayout();
    const QRectF full = page.fullRectPoints();
    const QRectF printable = page.paintRectPoints();
    PreviewLayout layout;
    // Points become twips at 20 each, so a 612-point width gives 12240 twips.
    layout.pageWidth = Round(full.width() * 20);
    layout.pageHeight = Round(full.height() * 20);
    layout.areaWidth = Round(printable.width() * 20);
    layout.areaHeight = Round(printable.height() * 20);
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    // Without any screen, a 1024 x 768 area is used.
    const QRect screenRect = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    const qreal dpi = logicalDpiX();
    layout.scale = PreviewScale(Twips::fromPixels(screenRect.width(), dpi),
                                Twips::fromPixels(screenRect.height(), dpi), layout.pageWidth,
                                layout.pageHeight);
    // Any count other than 5 is printed as seven days.
    layout.weekDays = state_.Print.PrintWeekDays == 5 ? 5 : 7;
    layout.twoWeeks = state_.Print.PrintTwoWeeks;
    layout.month = state_.Print.PrintMonth;
    // The month view's grid of the shown month, as the month page prints it.
    const bool sundayFirst = IsSundayFirst(state_);
    const MonthGrid grid =
        ComputeMonthGrid(state_.View().ShownDate, state_.View().MonthWeekDays, sundayFirst);
    layout.monthRows = grid.rows;
    const double s = layout.scale;

    drawing_ = PreviewDrawing();
    drawing_.scale = s;
    // The drawing's size stays in twips, already scaled. PlacePictures converts it to pixels.
    drawing_.size = QSize(Round(layout.pageWidth * s), Round(layout.pageHeight * s));

    // The title: the main window's caption, centred over the printable area.
    const double titlePoints = 16 * s;
    const QString title = ports_.MainWindow().Caption();
    layout.titleHeight = Round(TextHeight(titlePoints));
    // The title's top is fixed at 90 twips. Its x centres the scaled area, and the width is
    // measured at the already scaled point size, so it is not scaled again.
    drawing_.texts.push_back({title,
                              QPoint(Round((layout.X0() + layout.areaWidth / 2.0) * s -
                                           TextWidth(title, titlePoints) / 2),
                                     90),
                              titlePoints});

    drawing_.lines = layout.Lines();
    if (layout.month) {
        const double points = 12 * s;
        const bool headingsFromSunday = sundayFirst && state_.View().MonthWeekDays != 5;
        for (int c = 0; c < layout.weekDays; ++c)
            AddCentred(MonthColumnHeading(c, headingsFromSunday), points, layout.ColumnCentreX(c),
                       layout.HeadingCentreY(0));
        const QDate shown = state_.View().ShownDate;
        for (int r = 0; r < layout.monthRows; ++r) {
            for (int c = 0; c < layout.weekDays; ++c) {
                // Grey for the months around, as on paper.
                const QDate date = grid.CellDate(7 * r + c);
                const bool otherMonth = date.isValid() && (date.month() != shown.month() ||
                                                           date.year() != shown.year());
                drawing_.texts.push_back(
                    {QString::number(date.day()), layout.DayNumber(r, c), points, otherMonth});
            }
        }
    } else {
        // The dates from the Monday of the shown week, one a column, over
        // the weekend to the next band when five days are printed.
        const QDate first = WeekMonday(state_.View().ShownDate);
        const double points = 10 * s;
        // Two bands for two weeks, otherwise one.
        const auto days = WeekPageDays(first, layout.weekDays, layout.twoWeeks ? 2 : 1);
        for (std::size_t band = 0; band < days.size(); ++band)
            for (std::size_t c = 0; c < days[band].size(); ++c)
                AddCentred(MakeDateKey(days[band][c]), points,
                           layout.ColumnCentreX(static_cast<int>(c)),
                           layout.HeadingCentreY(static_cast<int>(band)));
    }
    // Placing comes after drawing because the size may have changed. The update is needed because
    // drawing_ changed in place without the paper being told.
    PlacePictures();
    Picture1->update();
}

void PrintPreview::PlacePictures() {
    // Centred across the screen, a little above the middle, the shadow 50
    // twips to the right and below.
    const qreal dpi = logicalDpiX();
    const QSize size(Twips::toPixels(drawing_.size.width(), dpi),
                     Twips::toPixels(drawing_.size.height(), dpi));
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    // The vertical position is measured against the screen height, while the horizontal centring
    // uses the area's width.
    const int screenHeight = screen ? screen->geometry().height() : area_->height();
    const int left = (area_->width() - size.width()) / 2;
    // The paper is raised 600 twips (under half an inch) above the middle, but never above the
    // top.
    const int top = std::max(0, (screenHeight - size.height()) / 2 - Twips::toPixels(600, dpi));
    const int offset = Twips::toPixels(50, dpi);
    Picture1->setGeometry(left, top, size.width(), size.height());
    Picture2->setGeometry(left + offset, top + offset, size.width(), size.height());
}

// --- Menus ----------------------------------------------------------------------------

void PrintPreview::PrintClick() {
    // Hiding before printing hands over to setup, which prints the pages.
    hide();
    setup_.PrintPages();
}

void PrintPreview::SetupClick() {
    hide();
    // Setup takes the preview's place and is made application-modal before it is shown.
    setup_.setWindowModality(Qt::ApplicationModal);
    setup_.show();
}

void PrintPreview::keyPressEvent(QKeyEvent* event) {
    // Only Escape with no modifiers closes the preview. Any other key goes to the base class.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        CloseClick();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void PrintPreview::closeEvent(QCloseEvent* event) {
    QMainWindow::closeEvent(event);
    // Closing by any other route also brings the views back, as the Close menu does.
    setup_.ShowViewsAfterPrinting();
}

void PrintPreview::CloseClick() {
    // Hiding sends no close event, so the views are restored here directly.
    hide();
    setup_.ShowViewsAfterPrinting();
}
