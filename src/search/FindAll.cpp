/*
 * A separate window that searches the day texts of the chosen calendar pages over a date range and
 * lists every matching day. BuildControls makes the widgets once, from the constructor.
 * OpenFindAll refreshes the page captions and sets defaults the first time it runs. FindClick runs
 * FindAllDays and keeps the result in days_, and ShowList rebuilds the list from days_, so list
 * row i is always days_[i]. A double click, or Enter caught by the event filter and handled in
 * StepOn, goes through ShowDayOfRow: it saves edits, switches the calendar page if needed and
 * picks the date. MatchDelegate paints the text column with the match marked.
 */
#include "search/FindAll.h"

#include "controls/PageChooser.h"
#include "controls/WindowPlacement.h"
#include "search/TextIndexBuilder.h"
#include "state/AppState.h"
#include "state/Dialogs.h"
#include "state/Ports.h"
#include "state/StateOperations.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

enum Column { DateColumn = 0, PageColumn = 1, LineColumn = 2 };
// x is where the match starts in the line and y is its length, both counted in QString units.
constexpr int kMatchRole = Qt::UserRole + 1; // QPoint(position, length) in the line

// The line of a found day with its match marked, as the selection marks
// text in a day cell.
class MatchDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Draws the item's background and selection through the style with the text cleared, then
    // draws the line itself as rich text, so only the matched part gets the marked background.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        const QString line = item.text;
        item.text.clear();
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);

        const QPoint match = index.data(kMatchRole).toPoint();
        // A match that reaches past the line is clamped: in a 10-character line, (8, 5) gives
        // position 8 and length 2.
        const int position = std::clamp(match.x(), 0, static_cast<int>(line.size()));
        const int length = std::clamp(match.y(), 0, static_cast<int>(line.size()) - position);
        QTextDocument document;
        document.setDefaultFont(item.font);
        document.setDocumentMargin(0);
        const QString html =
            line.left(position).toHtmlEscaped() +
            QStringLiteral("<span style=\"background-color:#ffe066; color:#000000\">") +
            line.mid(position, length).toHtmlEscaped() + QStringLiteral("</span>") +
            line.mid(position + length).toHtmlEscaped();
        // white-space:pre keeps runs of spaces in the line as they are instead of collapsing them.
        document.setHtml(QStringLiteral("<span style=\"white-space:pre\">") + html +
                         QStringLiteral("</span>"));
        const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget);
        painter->save();
        // Centres the laid-out text vertically in the item's text rectangle.
        painter->translate(text.left(),
                           text.top() + (text.height() - document.size().height()) / 2);
        // The clip keeps a long line from painting over the cell's neighbours.
        painter->setClipRect(QRect(0, 0, text.width(), text.height()));
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette = item.palette;
        // The text colour follows the selection, so unselected parts stay readable on a selected
        // row.
        context.palette.setColor(QPalette::Text, item.state & QStyle::State_Selected
                                                     ? item.palette.highlightedText().color()
                                                     : item.palette.text().color());
        document.documentLayout()->draw(painter, context);
        painter->restore();
    }
};

// The date boxes show the year with four digits, as the views do.
QString DateBoxFormat() {
    // Widens a two-digit year: "M/d/yy" becomes "M/d/yyyy". A format already holding "yyyy" is
    // left as it is, so it does not become "yyyyyyyy".
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    if (!format.contains(QStringLiteral("yyyy")))
        format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    return format;
}

} // namespace

FindAll::FindAll(AppState& state, Dialogs& dialogs, Ports& ports, TextIndexBuilder& index,
                 QWidget* parent)
    : QWidget(parent, Qt::Window), state_(state), dialogs_(dialogs), ports_(ports), index_(index) {
    setObjectName(QStringLiteral("FindAll"));
    setWindowTitle(QStringLiteral("Find All"));
    BuildControls();
}

FindAll::~FindAll() = default;

void FindAll::BuildControls() {
    auto* searchLabel = new QLabel(QStringLiteral("Search for:"), this);
    SearchTextBox = new QLineEdit(this);
    SearchTextBox->setObjectName(QStringLiteral("SearchTextBox"));
    searchLabel->setBuddy(SearchTextBox);
    FindButton = new QPushButton(QStringLiteral("&Find All"), this);
    FindButton->setObjectName(QStringLiteral("FindButton"));
    FindButton->setDefault(true);

    auto* fromLabel = new QLabel(QStringLiteral("From:"), this);
    StartDateBox = new QDateEdit(this);
    StartDateBox->setObjectName(QStringLiteral("StartDateBox"));
    auto* toLabel = new QLabel(QStringLiteral("To:"), this);
    EndDateBox = new QDateEdit(this);
    EndDateBox->setObjectName(QStringLiteral("EndDateBox"));
    for (QDateEdit* box : {StartDateBox, EndDateBox}) {
        box->setCalendarPopup(true);
        box->setDisplayFormat(DateBoxFormat());
    }

    pageFrame = new QGroupBox(QStringLiteral("Pages"), this);
    pageFrame->setObjectName(QStringLiteral("PageFrame"));
    pageChooser = new PageChooser(pageFrame);
    auto* pages = new QGridLayout(pageFrame);
    // The page boxes fill columns of five rows: box i goes to row i % 5, column i / 5, so box 7
    // sits at row 2, column 1. Select-all takes row 5 across two columns.
    for (std::size_t i = 0; i < pageChooser->pageBoxes.size(); ++i)
        pages->addWidget(pageChooser->pageBoxes[i], static_cast<int>(i % 5),
                         static_cast<int>(i / 5));
    pages->addWidget(pageChooser->selectAllBox, 5, 0, 1, 2);

    DayList = new QTreeWidget(this);
    DayList->setObjectName(QStringLiteral("DayList"));
    DayList->setColumnCount(3);
    DayList->setHeaderLabels(
        {QStringLiteral("Date"), QStringLiteral("Page"), QStringLiteral("Text")});
    DayList->setRootIsDecorated(false);
    DayList->setUniformRowHeights(true);
    DayList->setAllColumnsShowFocus(true);
    DayList->setItemDelegateForColumn(LineColumn, new MatchDelegate(DayList));
    DayList->header()->setStretchLastSection(true);
    // The filter lets Enter in the list step through the days instead of reaching the tree.
    DayList->installEventFilter(this);
    CountLabel = new QLabel(this);
    CountLabel->setObjectName(QStringLiteral("CountLabel"));

    auto* top = new QHBoxLayout;
    top->addWidget(searchLabel);
    top->addWidget(SearchTextBox, 1);
    top->addWidget(FindButton);
    auto* range = new QHBoxLayout;
    range->addWidget(fromLabel);
    range->addWidget(StartDateBox);
    range->addWidget(toLabel);
    range->addWidget(EndDateBox);
    range->addStretch(1);
    auto* left = new QVBoxLayout;
    left->addLayout(top);
    left->addLayout(range);
    left->addStretch(1);
    auto* head = new QHBoxLayout;
    head->addLayout(left, 1);
    head->addWidget(pageFrame);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(DayList, 1);
    layout->addWidget(CountLabel);
    resize(720, 480);

    connect(FindButton, &QPushButton::clicked, this, [this] { FindClick(); });
    connect(SearchTextBox, &QLineEdit::returnPressed, this, [this] { FindClick(); });
    // The row index is an index into days_ because ShowList adds items in days_ order.
    connect(DayList, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { ShowDayOfRow(DayList->indexOfTopLevelItem(item)); });
}

void FindAll::OpenFindAll() {
    // Captions are set on every opening, so the boxes show the current page names.
    pageChooser->SetCaptions(state_.Setup.PageFormCaptions);
    if (!shownOnce_) {
        // The first time: the page on show, and ten years either side of
        // the date on show.
        shownOnce_ = true;
        // Today is used when the view has no valid date.
        const QDate current =
            state_.View().CurrentDate.isValid() ? state_.View().CurrentDate : QDate::currentDate();
        // For year Y, the range runs from 1 January of Y−10 to 31 December of Y+10.
        StartDateBox->setDate(QDate(current.year() - 10, 1, 1));
        EndDateBox->setDate(QDate(current.year() + 10, 12, 31));
        // Only the box whose index equals the current slot is checked.
        for (std::size_t i = 0; i < pageChooser->pageBoxes.size(); ++i)
            pageChooser->pageBoxes[i]->setChecked(static_cast<int>(i) == state_.Edit.CurrentSlot);
        // Whole on the screen, over the main window: placed by the window
        // manager alone its last line could fall past the screen's bottom.
        PlaceOnScreen(this, parentWidget());
    }
    show();
    raise();
    activateWindow();
    SearchTextBox->setFocus(Qt::OtherFocusReason);
    SearchTextBox->selectAll();
}

// Clears days_ first, so an empty search text shows an empty list with "0 days found".
void FindAll::FindClick() {
    const QString text = SearchTextBox->text().trimmed();
    days_.clear();
    if (text.isEmpty()) {
        ShowList();
        return;
    }
    // Texts being edited are saved first, so the list holds what is on show.
    if (!ports_.Ops().LeaveEditState())
        return;
    // If no page is checked, a message is shown and no search is run.
    const PageSelection pages = pageChooser->CheckedPages();
    if (std::none_of(pages.begin(), pages.end(), [](bool checked) { return checked; })) {
        dialogs_.Message(QStringLiteral("Data Ommission"),
                         QStringLiteral("You must select one or more calendar pages to search."),
                         MessageStyle::Critical);
        return;
    }
    FoundDayList list =
        FindAllDays(state_.CalendarDatabase, pages, StartDateBox->date(), EndDateBox->date(), text);
    // An index that is not built yet is started here; the list found this time is still used.
    if (list.indexNotBuilt)
        index_.Start();
    // On failure the cleared list is shown before the message, so no stale results remain.
    if (!list.status.ok()) {
        ShowList();
        dialogs_.Message(QStringLiteral("Plannora 2000 Search"),
                         QStringLiteral("The calendar file is busy just now, so the calendars "
                                        "could not be searched. Please try again in a moment."),
                         MessageStyle::Information);
        return;
    }
    days_ = std::move(list.days);
    ShowList();
    // Selecting and focusing the first row lets Enter start stepping from the first day.
    if (!days_.empty()) {
        DayList->setCurrentItem(DayList->topLevelItem(0));
        DayList->setFocus(Qt::OtherFocusReason);
    }
}

// Rebuilds the whole tree from days_, adding all the rows at once. The count label uses the
// singular form only for exactly one day.
void FindAll::ShowList() {
    DayList->clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(days_.size()));
    for (const FoundLine& day : days_) {
        auto* item = new QTreeWidgetItem;
        item->setText(DateColumn, DateLabel(day.date));
        item->setText(PageColumn,
                      state_.Setup.PageFormCaptions[static_cast<std::size_t>(day.slot)]);
        item->setText(LineColumn, day.line);
        item->setData(LineColumn, kMatchRole, QPoint(day.position, day.length));
        items.append(item);
    }
    DayList->addTopLevelItems(items);
    DayList->resizeColumnToContents(DateColumn);
    DayList->resizeColumnToContents(PageColumn);
    CountLabel->setText(days_.size() == 1 ? QStringLiteral("1 day found")
                                          : QStringLiteral("%1 days found").arg(days_.size()));
}

// Out-of-range rows, including -1 when there is no item, are ignored.
void FindAll::ShowDayOfRow(int row) {
    if (row < 0 || row >= static_cast<int>(days_.size()))
        return;
    const FoundLine& day = days_[static_cast<std::size_t>(row)];
    // Edits on show are saved first, as for every change of page or date.
    if (!ports_.Ops().LeaveEditState())
        return;
    // Switches pages only when the day is on another page. The check is repeated afterwards
    // because the switch may not happen, and then the date is not picked on the wrong page.
    if (day.slot != state_.Edit.CurrentSlot)
        ports_.MainWindow().SelectCalendar(day.slot);
    if (day.slot != state_.Edit.CurrentSlot)
        return;
    ports_.ViewWindow().PickDate(day.date);
}

// Shows the current row's day, then selects the next row; on the last row the selection stays
// where it is.
void FindAll::StepOn() {
    const int row = DayList->indexOfTopLevelItem(DayList->currentItem());
    if (row < 0)
        return;
    ShowDayOfRow(row);
    if (row + 1 < DayList->topLevelItemCount())
        DayList->setCurrentItem(DayList->topLevelItem(row + 1));
    // The list keeps the keyboard, so Enter goes on stepping.
    activateWindow();
    DayList->setFocus(Qt::OtherFocusReason);
}

// Return and Enter in the list are consumed here; every other event goes on to QWidget.
bool FindAll::eventFilter(QObject* watched, QEvent* event) {
    if (watched == DayList && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            StepOn();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
