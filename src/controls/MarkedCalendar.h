#pragma once

#include <QCalendarWidget>
#include <QColor>
#include <QDate>
#include <QHash>

#include <functional>

class QTableView;

// A month calendar that marks days: a marked day's number is bold with a
// small dot under it in the day's colour, and a tool tip on it shows what
// `ToolTipText` gives for it (asked only when the pointer rests there).
class MarkedCalendar : public QCalendarWidget {
    Q_OBJECT
public:
    using Marks = QHash<QDate, QColor>;

    explicit MarkedCalendar(QWidget* parent = nullptr);

    // The marked days and their colours, in place of the ones before. Only
    // days whose mark comes or goes are touched.
    void SetMarks(const Marks& marks);
    const Marks& MarksShown() const { return marks_; }
    bool IsMarked(const QDate& date) const { return marks_.contains(date); }
    void SetToolTipText(std::function<QString(const QDate&)> text) {
        toolTipText_ = std::move(text);
    }
    // The date of the cell at `position` of the grid's viewport; invalid
    // outside the days (the day names).
    QDate DateAt(const QPoint& position) const;
    // The grid of days (its viewport shows the tool tips).
    QTableView* Grid() const { return grid_; }

protected:
    void paintCell(QPainter* painter, const QRect& rect, QDate date) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Marks marks_;
    std::function<QString(const QDate&)> toolTipText_;
    QTableView* grid_ = nullptr;
};
