#include "controls/MarkedCalendar.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QPainter>
#include <QTableView>
#include <QTextCharFormat>
#include <QToolTip>

MarkedCalendar::MarkedCalendar(QWidget* parent) : QCalendarWidget(parent) {
    // Qt names its grid so; the tool tips are asked for on its viewport.
    grid_ = findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
    if (grid_)
        grid_->viewport()->installEventFilter(this);
}

void MarkedCalendar::SetMarks(const Marks& marks) {
    // A text format per day is what makes the number bold; setting one
    // redraws the grid, so days whose mark stays are left alone.
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    for (auto it = marks_.cbegin(); it != marks_.cend(); ++it)
        if (!marks.contains(it.key()))
            setDateTextFormat(it.key(), QTextCharFormat());
    bool recolored = false;
    for (auto it = marks.cbegin(); it != marks.cend(); ++it) {
        const auto old = marks_.constFind(it.key());
        if (old == marks_.cend())
            setDateTextFormat(it.key(), bold);
        else if (old.value() != it.value())
            recolored = true;
    }
    marks_ = marks;
    if (recolored)
        updateCells();
}

QDate MarkedCalendar::DateAt(const QPoint& position) const {
    if (!grid_)
        return {};
    const QModelIndex index = grid_->indexAt(position);
    // Row 0 holds the day names unless they are hidden; the week numbers,
    // when shown, take column 0.
    const int firstRow = horizontalHeaderFormat() == NoHorizontalHeader ? 0 : 1;
    const int firstColumn = verticalHeaderFormat() == NoVerticalHeader ? 0 : 1;
    if (!index.isValid() || index.row() < firstRow || index.column() < firstColumn)
        return {};
    // As Qt lays out a month: its first day in the column of its weekday,
    // and a whole week of the month before when that is the first column.
    const QDate first(yearShown(), monthShown(), 1);
    int column = (first.dayOfWeek() - firstDayOfWeek() + 7) % 7;
    if (column == 0)
        column = 7;
    const QDate start = first.addDays(-column);
    return start.addDays((index.row() - firstRow) * 7 + index.column() - firstColumn);
}

void MarkedCalendar::paintCell(QPainter* painter, const QRect& rect, QDate date) const {
    QCalendarWidget::paintCell(painter, rect, date);
    const auto mark = marks_.constFind(date);
    if (mark == marks_.cend())
        return;
    // A small dot under the number, or at its upper right where the row has
    // no room below (the Day page's small calendar; low beside it, the dot
    // would read as a full stop).
    const qreal radius = std::max(1.5, std::min(rect.width(), rect.height()) / 12.0);
    QFont bold = font();
    bold.setBold(true);
    const QFontMetricsF metrics(bold);
    const qreal textHeight = metrics.height();
    QPointF centre(rect.center().x() + 0.5, rect.bottom() - radius - 1);
    if ((rect.height() - textHeight) / 2 < 2 * radius + 1) {
        const qreal half = metrics.horizontalAdvance(QString::number(date.day())) / 2;
        centre = QPointF(rect.center().x() + 0.5 + half + radius + 1.5,
                         rect.center().y() - metrics.ascent() / 2 + radius);
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(mark.value());
    painter->drawEllipse(centre, radius, radius);
    painter->restore();
}

bool MarkedCalendar::eventFilter(QObject* watched, QEvent* event) {
    if (grid_ && watched == grid_->viewport() && event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QDate date = DateAt(help->pos());
        const QString text =
            date.isValid() && IsMarked(date) && toolTipText_ ? toolTipText_(date) : QString();
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, grid_->viewport());
        return true;
    }
    return QCalendarWidget::eventFilter(watched, event);
}
