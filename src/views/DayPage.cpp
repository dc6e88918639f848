#include "views/DayPage.h"

#include "controls/DesktopColor.h"
#include "controls/MarkedCalendar.h"
#include "controls/RichTextBox.h"
#include "controls/Twips.h"
#include "state/AppState.h"
#include "state/NoteMarks.h"
#include "views/ToDoPanel.h"
#include "views/ViewControls.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

#include <cmath>

UpDownButtons::UpDownButtons(QWidget* parent) : QWidget(parent) {
    Up = new QToolButton(this);
    Up->setArrowType(Qt::UpArrow);
    Down = new QToolButton(this);
    Down->setArrowType(Qt::DownArrow);
    // The two arrows have no layout; resizeEvent gives each one half of the widget.
    connect(Up, &QToolButton::clicked, this, [this] { emit Stepped(1); });
    connect(Down, &QToolButton::clicked, this, [this] { emit Stepped(-1); });
}

// The lower arrow takes what is left after the upper half, so an odd height still fills the
// widget. For example, height 21 gives the up arrow 10 pixels at y 0 and the down arrow 11 pixels
// at y 10.
void UpDownButtons::resizeEvent(QResizeEvent*) {
    const int half = height() / 2;
    Up->setGeometry(0, 0, width(), half);
    Down->setGeometry(0, half, width(), height() - half);
}

namespace {

QLabel* CreateLabel(QWidget* parent, const char* name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

QCheckBox* CreateCheck(QWidget* parent, const char* name, const QString& text) {
    auto* check = new QCheckBox(text, parent);
    check->setObjectName(QLatin1String(name));
    return check;
}

QPushButton* CreateButton(QWidget* parent, const char* name, const QString& text) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    SetTabStop(button, false);
    return button;
}

} // namespace

DayPage::DayPage(AppState& state, QWidget* parent)
    : ViewPanel(state, 0, parent),
      DayEdit(state, this, QStringLiteral("Day"), QStringLiteral("SSCommand3")) {
    ToDoGrid = new QTableWidget(1, 4, this);
    ToDoGrid->setObjectName(QStringLiteral("ToDoGrid"));
    ToDoGrid->horizontalHeader()->hide();
    ToDoGrid->verticalHeader()->hide();
    ToDoGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ToDoGrid->setSelectionMode(QAbstractItemView::NoSelection);
    Label2 = CreateLabel(this, "Label2", QStringLiteral("Long Description"));
    Text4 = new QPlainTextEdit(this);
    Text4->setObjectName(QStringLiteral("Text4"));
    Text4->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text4->setTabChangesFocus(true);
    SetTabStop(Text4, false);

    Calendar2 = new MarkedCalendar(this);
    Calendar2->setObjectName(QStringLiteral("Calendar2"));
    Calendar2->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // The lambda reads state_ each time a tip is asked for, so the tip follows the note text as it
    // is then.
    Calendar2->SetToolTipText([this](const QDate& date) { return NoteFirstLine(state_, date); });
    // Paging to another year (its arrows, its month and year boxes) marks
    // that year's days.
    connect(Calendar2, &QCalendarWidget::currentPageChanged, this, [this] { FollowShownYear(); });

    Frame1 = new QGroupBox(QStringLiteral("Details"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Label1 = CreateLabel(Frame1, "Label1", QStringLiteral("Due Date"));
    Text3 = new QLineEdit(Frame1);
    Text3->setObjectName(QStringLiteral("Text3"));
    Text3->setAlignment(Qt::AlignCenter);
    Label14 = CreateLabel(Frame1, "Label14", QStringLiteral("Prority"));
    Text1 = new QLineEdit(QStringLiteral("1"), Frame1);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    UpDown4 = new UpDownButtons(Frame1);
    UpDown4->setObjectName(QStringLiteral("UpDown4"));
    Check1 = CreateCheck(Frame1, "Check1", QStringLiteral("Complete"));
    Check2 = CreateCheck(Frame1, "Check2", QStringLiteral("Sort by Date, then Priority"));
    // Of the two sort checks, only the date-then-priority one starts checked.
    Check2->setChecked(true);
    Check3 = CreateCheck(Frame1, "Check3", QStringLiteral("Sort by Priority, then Date"));
    Check4 = CreateCheck(Frame1, "Check4", QStringLiteral("Hide Completed"));

    SSCommand6 = CreateButton(this, "SSCommand6", QStringLiteral("New 'To Do'"));
    SSCommand4 = CreateButton(this, "SSCommand4", QStringLiteral("Delete 'To Do'"));
    SSCommand5 = CreateButton(this, "SSCommand5", QStringLiteral("Save 'To Do'"));
}

DayPage::~DayPage() = default;

// A panel set again replaces the earlier one, which is destroyed here.
void DayPage::SetToDoPanel(std::unique_ptr<ToDoPanel> panel) {
    toDo_ = std::move(panel);
}

void DayPage::FillToDoList() {
    if (toDo_)
        toDo_->FillToDoList();
}

void DayPage::ShowToDoRowsUnselected() {
    if (toDo_)
        toDo_->ShowRowsUnselected();
}

void DayPage::SelectToDoRow(int row) {
    if (toDo_)
        toDo_->SelectRow(row);
}

void DayPage::LayOut(const ViewGeometry& g) {
    DayEdit.LayOut(g);
    SetBackground(Calendar2, state_.Colors.PanelColor);
    PlaceDayControls(g);
    ColorToDoPanel();
}

void DayPage::PlaceControls(const ViewGeometry& g) {
    DayEdit.Place(g);
    PlaceDayControls(g);
}

void DayPage::PlaceDayControls(const ViewGeometry& g) {
    // The date picker keeps the size it asks for.
    const QSize calendarPixels = Calendar2->sizeHint();
    const int width = Twips::fromPixels(calendarPixels.width(), logicalDpiX());
    const int height = Twips::fromPixels(calendarPixels.height(), logicalDpiY());
    const QRect dateBox = TwipsGeometry(DayEdit.DateBox);
    // Calendar2's right edge sits 125 twips inside the panel's right edge, and its top 50 twips
    // above the date box.
    PlaceTwips(Calendar2, g.panelWidth - 125 - width, dateBox.top() - 50, width, height);
    PlaceToDoPanel(g);
}

void DayPage::PlaceToDoPanel(const ViewGeometry& g) {
    const QRect calendar = TwipsGeometry(Calendar2);
    const QRect text = TwipsGeometry(DayEdit.TextBox);
    const QRect dateBox = TwipsGeometry(DayEdit.DateBox);
    const int buttonHeight = 400;

    // The frame starts 125 twips below Calendar2 and is inset 85 twips on the left and 95 on the
    // right. Its height of 0 is only a placeholder; the real height is computed on the next line.
    const QRect frame(calendar.left() + 85, calendar.top() + calendar.height() + 125,
                      calendar.width() - 180, 0);
    // The frame ends one button height plus 50 twips above the bottom of the text box. For
    // example, if the text box's bottom is 6000 and the frame's top is 4000, the height is 6000 -
    // 4000 - 450 = 1550.
    const int frameHeight = (text.top() + text.height()) - frame.top() - (buttonHeight + 50);
    PlaceTwips(Frame1, frame.left(), frame.top(), frame.width(), frameHeight);

    const int buttonTop = g.tabHeight - (g.tabRowHeight + 360 + 400);
    // Delete and Save share the frame's width. For a frame 3000 twips wide, each button is 1460
    // twips; Save starts at 1538 and ends at 2998.
    const int buttonWidth = frame.width() / 2 - 40;
    PlaceTwips(SSCommand4, frame.left(), buttonTop, buttonWidth, buttonHeight);
    PlaceTwips(SSCommand5, frame.left() + buttonWidth + 78, buttonTop, buttonWidth, buttonHeight);
    // New spans the whole frame width and sits one button height plus 50 twips above the
    // Delete/Save row.
    PlaceTwips(SSCommand6, frame.left(), buttonTop - (buttonHeight + 50), frame.width(),
               buttonHeight);
    PlaceTwips(DayEdit.Button, text.left(), buttonTop, text.width(), buttonHeight);

    // Inside the frame: the labels in a column at the left, their boxes
    // beside them, the check boxes below.
    PlaceTwips(Label1, 120, 330, 900, 255);
    // These coordinates are relative to Frame1, since the controls are its children.
    PlaceTwips(Text3, 1080, 300, frame.width() - 1080 - 125, 315);
    PlaceTwips(Label14, 120, 750, 900, 255);
    PlaceTwips(Text1, 1080, 720, 600, 315);
    PlaceTwips(UpDown4, 1680, 720, 255, 315);
    const std::array<QCheckBox*, 4> checks{Check1, Check2, Check3, Check4};
    // The checks are stacked 360 twips apart, at 1200, 1560, 1920 and 2280.
    for (std::size_t i = 0; i < checks.size(); ++i)
        PlaceTwips(checks[i], 120, 1200 + static_cast<int>(i) * 360, frame.width() - 240, 300);

    const int gridTop = dateBox.top();
    const int gridLeft = dateBox.left() + dateBox.width() + 125;
    // The grid takes the width left between the date box and Calendar2, less a 200-twip margin.
    const int gridWidth = g.panelWidth - gridLeft - calendar.width() - 200;
    // The grid takes a third of the panel height after a top and bottom margin of gridTop each.
    // For example, a panel height of 9000 with gridTop 600 gives (9000 - 1200) / 3 = 2600.
    const int gridHeight = (g.panelHeight - 2 * gridTop) / 3;
    PlaceTwips(ToDoGrid, gridLeft, gridTop, gridWidth, gridHeight);
    PlaceTwips(Label2, gridLeft, gridTop + gridHeight + 175, gridWidth, 255);
    const int text4Top = gridTop + gridHeight + 175 + 300;
    // Text4 starts 300 twips below its label's top and fills down to 135 twips above the panel's
    // bottom.
    PlaceTwips(Text4, gridLeft, text4Top, gridWidth, g.panelHeight - text4Top - 135);

    // The widths of the four columns.
    const double unit = (gridWidth - 50) / 10.0;
    // The grid width minus 50 is split into ten units, shared 0.5 + 0.5 + 2.5 + 6.5. For example,
    // a grid width of 5050 gives a unit of 500, so the columns are 250, 250, 1250 and 3250 twips.
    const std::array<double, 4> widths{0.5 * unit, 0.5 * unit, 2.5 * unit, 6.5 * unit};
    for (int column = 0; column < 4; ++column) {
        const int twips = static_cast<int>(std::lround(widths[static_cast<std::size_t>(column)]));
        // std::max keeps every column at least one pixel wide even when the grid is very narrow.
        ToDoGrid->setColumnWidth(column, std::max(1, Twips::toPixels(twips, logicalDpiX())));
    }
}

void DayPage::ColorToDoPanel() {
    // Text4 shows HeadingColor text on ActiveCellColor, the colours of an unselected row; the
    // heading row below uses the same pair reversed.
    SetBackground(Text4, state_.Colors.ActiveCellColor);
    QPalette p = Text4->palette();
    p.setColor(QPalette::Text, DesktopColor::toQColor(state_.Colors.HeadingColor));
    Text4->setPalette(p);

    for (QWidget* w : std::initializer_list<QWidget*>{Frame1, Label1, Label14, Label2, Check1,
                                                      Check2, Check3, Check4})
        SetBackground(w, state_.Colors.PanelColor);

    // The heading row.
    const std::array<const char*, 4> headings{"C", "Pri.", "Due Date", "Short Description"};
    SetBackground(ToDoGrid, state_.Colors.PanelColor);
    for (int column = 0; column < 4; ++column) {
        // A fresh item is made on each call, and setItem deletes the item it replaces, so repeated
        // colouring does not pile up items.
        auto* item =
            new QTableWidgetItem(QString::fromLatin1(headings[static_cast<std::size_t>(column)]));
        item->setBackground(DesktopColor::toQColor(state_.Colors.HeadingColor));
        item->setForeground(DesktopColor::toQColor(state_.Colors.ActiveCellColor));
        // The two narrow columns keep their headings at the bottom and the wider ones at the top.
        item->setTextAlignment(column < 2 ? (Qt::AlignLeft | Qt::AlignBottom)
                                          : (Qt::AlignLeft | Qt::AlignTop));
        ToDoGrid->setItem(0, column, item);
    }
}

void DayPage::FillDates() {
    // The edit panel shows the current date first; the marks are then read for whatever year
    // Calendar2 shows.
    DayEdit.ShowDate(state_.View().CurrentDate);
    ShowNoteMarks();
}

void DayPage::ShowNoteMarks() {
    // The grid's first and last week may show days of the years beside it;
    // those stay unmarked, as they are greyed there.
    markedYear_ = Calendar2->yearShown();
    Calendar2->SetMarks(ReadNoteMarks(state_, markedYear_));
}

void DayPage::FollowShownYear() {
    // This skips a fresh read of the marks when Calendar2 pages to another month of the year
    // already marked.
    if (Calendar2->yearShown() != markedYear_)
        ShowNoteMarks();
}
