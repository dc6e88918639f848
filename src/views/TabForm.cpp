#include "views/TabForm.h"

#include "controls/RichTextBox.h"
#include "controls/Twips.h"
#include "controls/WindowText.h"
#include "state/AppState.h"
#include "state/Dialogs.h"
#include "state/StateOperations.h"
#include "state/ViewDates.h"
#include "store/DateKeys.h"
#include "views/ActiveCalendar.h"
#include "views/DayCellStorage.h"
#include "views/DayPage.h"
#include "views/EditPanelEditing.h"
#include "views/MonthCellEditing.h"
#include "views/MonthPage.h"
#include "views/ToDoPanel.h"
#include "views/TypingRules.h"
#include "views/ViewControls.h"
#include "views/WeekCellEditing.h"
#include "views/WeekPage.h"
#include "views/YearPage.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTextCursor>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

const QString kSummary = QStringLiteral("Summary");

// The pages of SSTab1.
enum Page { DayPageIndex = 0, WeekPageIndex = 1, MonthPageIndex = 2, YearPageIndex = 3 };

// Tab data of a page tab: the calendar page it shows; the summary tab and a
// tab whose page is not known carry this instead.
constexpr int kNoSlot = -1;

// The smallest view window, in twips (600 x 400 pixels on a common screen).
constexpr int kMinimumWidth = 9000;
constexpr int kMinimumHeight = 6000;

} // namespace

TabForm::TabForm(AppState& state, Dialogs& dialogs, Ports& ports, QWidget* parent)
    : QWidget(parent), state_(state), dialogs_(dialogs), ports_(ports) {
    setObjectName(QStringLiteral("TabForm"));
    // Below this the five day columns and the Day page's panels no longer
    // fit beside each other.
    setMinimumSize(Twips::toPixels(kMinimumWidth, logicalDpiX()),
                   Twips::toPixels(kMinimumHeight, logicalDpiY()));

    TabStrip1 = new QTabBar(this);
    TabStrip1->setObjectName(QStringLiteral("TabStrip1"));
    TabStrip1->setExpanding(false);
    TabStrip1->setDrawBase(false);
    connect(TabStrip1, &QTabBar::currentChanged, this, [this] { TabStrip1Click(); });

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    day_ = new DayPage(state_, nullptr);
    week_ = new WeekPage(state_, nullptr);
    month_ = new MonthPage(state_, nullptr);
    year_ = new YearPage(state_, nullptr);
    day_->SetToDoPanel(std::make_unique<ToDoPanel>(state_, dialogs_, ports_, *day_));
    SSPanel1 = {day_, week_, month_, year_};
    const std::array<QString, 4> captions{QStringLiteral("Day"), QStringLiteral("Week"),
                                          QStringLiteral("Month"), QStringLiteral("Year")};
    for (std::size_t i = 0; i < SSPanel1.size(); ++i) {
        // Each page is a plain area that holds its panel at a margin.
        auto* page = new QWidget;
        page->setObjectName(QStringLiteral("SSTab1Page%1").arg(i));
        SSPanel1[i]->setParent(page);
        SSTab1->addTab(page, captions[i]);
    }
    connect(SSTab1, &QTabWidget::currentChanged, this, [this](int page) { SSTab1Click(page); });

    connect(day_->Calendar2, &QCalendarWidget::clicked, this,
            [this](const QDate& date) { PickDate(date, false); });
    connect(year_, &YearPage::DayClicked, this,
            [this](const QDate& date) { YearDayClicked(date); });

    activeCalendar_ = new ActiveCalendar([this] { return WorkDate(); }, this);
    activeCalendar_->setWindowFlag(Qt::Dialog);
    activeCalendar_->MarkNotesOf(state_);
    connect(activeCalendar_, &ActiveCalendar::DatePicked, this,
            [this](const QDate& date) { PickDate(date); });

    // What the day boxes do when the user types, clicks or moves on.
    weekEditing_ = std::make_unique<WeekCellEditing>(state_, dialogs_, ports_, *this);
    monthEditing_ = std::make_unique<MonthCellEditing>(state_, dialogs_, ports_, *this);
    panelEditing_ = std::make_unique<EditPanelEditing>(state_, dialogs_, ports_, *this);
}

TabForm::~TabForm() {
    // The editing rules go first: no event of a control that goes may reach
    // them.
    panelEditing_.reset();
    monthEditing_.reset();
    weekEditing_.reset();
    // The controls go after this object's own part is gone; none of their
    // last signals (a tab control losing its pages) may reach it.
    for (QObject* sender : std::initializer_list<QObject*>{TabStrip1, SSTab1, day_->Calendar2,
                                                           year_, activeCalendar_})
        disconnect(sender, nullptr, this, nullptr);
}

// --- Layout ------------------------------------------------------------------

ViewGeometry TabForm::PlaceViewWindow() {
    // The window itself fills the main window; everything else is placed
    // from its size, in twips.
    const int formWidth = Twips::fromPixels(width(), logicalDpiX());
    const int formHeight = Twips::fromPixels(height(), logicalDpiY());
    PlaceTwips(TabStrip1, 20, 0, formWidth, 335);
    PlaceTwips(SSTab1, 0, 335, formWidth, formHeight - 1000);

    ViewGeometry g;
    g.tabWidth = formWidth;
    g.tabHeight = formHeight - 1000;
    g.tabRowHeight = Twips::fromPixels(SSTab1->tabBar()->sizeHint().height(), logicalDpiY());
    g.panelWidth = g.tabWidth - 240;
    g.panelHeight = g.tabHeight - (240 + g.tabRowHeight);
    g.editWidth = (g.tabWidth - 480) / 5;
    const double shape2Width = g.tabWidth - 480;
    state_.Setup.TextRightMargin = (shape2Width / 5 - 325) * state_.Setup.RightMarginFactor;
    g.textRightMargin = static_cast<int>(state_.Setup.TextRightMargin);
    for (ViewPanel* panel : SSPanel1)
        PlaceTwips(panel, 120, 120, g.panelWidth, g.panelHeight);
    return g;
}

void TabForm::LayOutViewWindow() {
    const ViewGeometry g = PlaceViewWindow();
    SetBackground(SSTab1, state_.Colors.PanelColor);
    // Both stay hidden until the first fill is done.
    TabStrip1->hide();
    SSTab1->hide();
    for (ViewPanel* panel : SSPanel1) {
        SetBackground(panel, state_.Colors.PanelColor);
        SetBackground(panel->parentWidget(), state_.Colors.PanelColor);
    }
    week_->LayOut(g);
    day_->LayOut(g);
    month_->LayOut(g);
    year_->LayOut(g);
    CreateMonthCells();
    CreateYearCalendars();
    ApplyFirstDayOfWeek();
    // The date picker starts on the date the views are built around (the
    // program's clock, not the calendar widget's own).
    SetPickerDate(state_.View().ShownDate);
    laidOut_ = true;
}

void TabForm::RelayOutViewWindow() {
    // Windows on a Linux desktop are resized and tiled all the time: the
    // start layout's rules run again for the new size, and everything the
    // views show stays as it is.
    if (!laidOut_)
        return;
    const ViewGeometry g = PlaceViewWindow();
    for (ViewPanel* panel : SSPanel1)
        panel->PlaceControls(g);
}

void TabForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    RelayOutViewWindow();
}

void TabForm::CreateWeekCells() {
    week_->CreateWeekCells();
}

void TabForm::CreateMonthCells() {
    ComputeMonthGrid();
    state_.View().MonthWeekDays = 7;
    month_->CreateMonthCells();
}

void TabForm::CreateYearCalendars() {
    year_->CreateYearCalendars();
}

void TabForm::LayoutMonthGrid() {
    month_->LayoutMonthGrid();
}

void TabForm::ShowOneWeek() {
    week_->ShowOneWeek();
}

void TabForm::ShowTwoWeeks() {
    week_->ShowTwoWeeks();
}

void TabForm::SetViewTabStops() {
    SetTabStop(day_->Text4, false);
    for (RichTextBox* box : month_->MonthTextBox)
        SetTabStop(box, false);
    for (RichTextBox* box : week_->DayTextBox)
        SetTabStop(box, false);
    for (QWidget* w : std::initializer_list<QWidget*>{
             day_->DayEdit.TextBox, year_->YearEdit.TextBox, month_->MonthEdit.TextBox,
             month_->MonthEdit.Button, year_->YearEdit.Button, day_->DayEdit.Button,
             day_->SSCommand4, day_->SSCommand5, day_->SSCommand6})
        SetTabStop(w, false);
    // On a calendar that is not shared the edit panels need no lock first:
    // the keyboard reaches them as the mouse does.
    const bool panelStop = !state_.Setup.SharedDatabase;
    switch (ViewPage()) {
    case YearPageIndex:
        SetTabStop(year_->YearEdit.TextBox, panelStop);
        return;
    case DayPageIndex:
        SetTabStop(day_->Text4, true);
        SetTabStop(day_->DayEdit.TextBox, panelStop);
        day_->Calendar2->setFocus();
        return;
    default:
        break;
    }
    if (!state_.View().MonthViewActive) {
        for (RichTextBox* box : week_->DayTextBox)
            SetTabStop(box, true);
        return;
    }
    // The days of the shown month that have a cell (a 1st on a hidden
    // weekend has none).
    const MonthGrid& grid = month_->Grid();
    const int first = std::max(0, grid.firstCell);
    const int last = std::min(41, grid.firstCell + grid.daysInMonth - 1);
    for (int k = first; k <= last; ++k)
        SetTabStop(month_->MonthTextBox[static_cast<std::size_t>(k)], true);
    SetTabStop(month_->MonthEdit.TextBox, panelStop);
}

// --- Filling -------------------------------------------------------------------

void TabForm::ComputeMonthGrid() {
    const MonthGrid grid = ::ComputeMonthGrid(state_.View().ShownDate, state_.View().MonthWeekDays,
                                              IsSundayFirst(state_));
    month_->SetGrid(grid);
}

void TabForm::RefreshViews() {
    if (!state_.View().ShownDate.isValid())
        return;
    WorkDateKey = MakeDateKey(state_.View().CurrentDate);
    ports_.MainWindow().SetTitleBox(TitleText(ViewPage(), state_.View().CurrentDate));
    ComputeMonthGrid();
    state_.Edit.CellStamps.fill(0);

    // The five-day strip follows the date, unless the print flags hold it
    // (Print Setup and the page tabs set them, a printed week page clears
    // them); the summary always starts on Monday.
    if (!state_.Print.PrintOneWeek && !state_.Print.PrintTwoWeeks) {
        const int weekday = state_.View().CurrentDate.dayOfWeek();
        const int before = state_.View().WeekStartDay;
        if (state_.View().WeekStartDay == 4 && (weekday == Qt::Monday || weekday == Qt::Tuesday))
            state_.View().WeekStartDay = 2;
        else if (state_.View().WeekStartDay == 2 && IsWeekend(state_.View().CurrentDate) &&
                 !SummaryShown())
            state_.View().WeekStartDay = 4;
        // The "Shift" button always offers the other strip.
        if (state_.View().WeekStartDay != before && !state_.View().MonthViewActive)
            ShowWeekShiftState();
    }

    ReadTextsOnShow(true);
}

int TabForm::PageOnShow() const {
    return SummaryShown() ? WeekPageIndex : ViewPage();
}

EngineStatus TabForm::ReadTextsOnShow(bool report) {
    // Only the page on show is filled now; the other pages are filled when
    // they come on show, or when their boxes are asked for: a refill builds
    // and lays out only what the user sees, and a page not on show keeps its
    // earlier dates and texts together.
    pagesBehind_.fill(true);
    return FillPage(PageOnShow(), report);
}

void TabForm::EnsureFilled(int page) {
    // Not while a fill runs (it may ask for boxes itself), and not while the
    // view is unread: then the next step reads it, not whoever looks.
    if (filling_ || textsUnread_ || page < 0 || page >= static_cast<int>(pagesBehind_.size()) ||
        !pagesBehind_[static_cast<std::size_t>(page)])
        return;
    FillPage(page, true);
}

EngineStatus TabForm::FillPage(int page, bool report) {
    const bool outer = !filling_;
    filling_ = true;
    pagesBehind_[static_cast<std::size_t>(page)] = false;
    SSPanel1[static_cast<std::size_t>(page)]->FillDates();
    const EngineStatus status = ReadPageTexts(page, report);
    if (outer)
        filling_ = false;
    return status;
}

EngineStatus TabForm::ReadPageTexts(int shown, bool report) {
    PageTable* page = state_.Edit.CurrentPageTable;
    const bool open = page != nullptr && page->IsOpen();
    EngineStatus status =
        LoadDayTexts(page, SSPanel1[static_cast<std::size_t>(shown)]->TextCells());

    if (shown == WeekPageIndex) {
        if (SummaryShown()) {
            FillSummaryPage();
        } else if (!open) {
            // No page open: nothing to show.
            for (RichTextBox* box : week_->DayTextBox)
                ClearText(box);
        } else if (status.ok()) {
            state_.Edit.CellStamps.fill(0);
            status = RefreshWeekCells(state_, *week_);
        }
    }
    if (!open)
        return status;
    const bool onShow = shown == PageOnShow();
    if (status.ok()) {
        if (onShow)
            textsUnread_ = false;
        return status;
    }
    if (onShow) {
        MarkUnread(report);
        return status;
    }
    // A page filled for a reader while another is on show (where the user
    // may be typing): only its own boxes are emptied, and it is filled
    // again when next needed.
    for (const DayCellRef& cell : SSPanel1[static_cast<std::size_t>(shown)]->TextCells())
        ClearText(cell.box);
    if (shown == WeekPageIndex)
        for (RichTextBox* box : week_->DayTextBox)
            ClearText(box);
    pagesBehind_[static_cast<std::size_t>(shown)] = true;
    if (report)
        ReportReadFailure(dialogs_);
    return status;
}

void TabForm::MarkUnread(bool report) {
    // Boxes that kept the texts of the days shown before would show them
    // under the new dates, and the next save would write them there.
    textsUnread_ = true;
    pagesBehind_.fill(true);
    for (ViewPanel* panel : SSPanel1)
        for (const DayCellRef& cell : panel->TextCells())
            ClearText(cell.box);
    for (EditPanel* panel : {&day_->DayEdit, &month_->MonthEdit, &year_->YearEdit})
        ClearText(panel->TextBox);
    for (RichTextBox* box : week_->DayTextBox)
        ClearText(box);
    if (report)
        ReportReadFailure(dialogs_);
}

bool TabForm::ReadUnreadTexts() {
    if (!textsUnread_)
        return true;
    // A reopen that met the file busy may have left the calendar closed.
    if (state_.Edit.CurrentPageTable == nullptr || !state_.Edit.CurrentPageTable->IsOpen())
        ports_.Ops().ReopenCalendarDatabase();
    if (state_.Edit.CurrentPageTable == nullptr || !state_.Edit.CurrentPageTable->IsOpen()) {
        ReportReadFailure(dialogs_);
        return false;
    }
    ReadTextsOnShow(true);
    return !textsUnread_;
}

void TabForm::FillSummaryPage() {
    // The latest entries of every user.
    ports_.Ops().ReopenCalendarDatabase();
    ShowViewPage(WeekPageIndex);
    // The summary is a week view whatever view was chosen before.
    state_.View().MonthViewActive = false;
    ShowWeekShiftState();
    state_.View().Show(ViewKind::Summary);
    ports_.MainWindow().SetTitleBox(DateLabel(state_.View().CurrentDate));
    ShowOneWeek();
    FillSummaryCells(state_, *week_);
    RichTextBox* first = week_->DayTextBox[0];
    first->setFocus();
    first->moveCursor(QTextCursor::Start);
}

void TabForm::FillToDoList() {
    day_->FillToDoList();
}

// --- View pages, page tabs, visibility -------------------------------------------

int TabForm::ViewPage() const {
    return SSTab1->currentIndex();
}

void TabForm::SelectViewPage(int page) {
    if (page >= 0 && page < SSTab1->count())
        SSTab1->setCurrentIndex(page); // runs SSTab1Click when the page changes
}

void TabForm::ShowViewPage(int page) {
    if (page < 0 || page >= SSTab1->count())
        return;
    {
        const QSignalBlocker quiet(SSTab1);
        SSTab1->setCurrentIndex(page);
    }
    shownPage_ = page;
    DropFocusIn(page);
    EnsureFilled(page);
}

bool TabForm::PageChangePending() const {
    return shownPage_ >= 0 && SSTab1->currentIndex() != shownPage_;
}

void TabForm::DropFocusIn(int page) {
    QWidget* focus = window()->focusWidget();
    if (focus != nullptr && SSTab1->widget(page) != nullptr &&
        SSTab1->widget(page)->isAncestorOf(focus))
        focus->clearFocus();
}

void TabForm::ShowStartView() {
    const ViewKind view = state_.View().ViewName;
    state_.View().LastViewName = view;
    if (view == ViewKind::DayToDo)
        return;
    if (view == ViewKind::OneWeek || view == ViewKind::TwoWeeks) {
        const auto i = static_cast<std::size_t>(std::clamp(state_.View().WeekCellIndex, 0, 9));
        SetBackground(week_->DayTextBox[i], state_.Colors.ActiveCellColor);
        SetBackground(week_->DateTextBox[i], state_.Colors.ActiveDateColor);
        if (view == ViewKind::OneWeek)
            ShowOneWeek();
        else
            ShowTwoWeeks();
        week_->DayTextBox[i]->setFocus();
        return;
    }
    const int k = std::clamp(state_.View().MonthCellIndex, 0, 41);
    month_->MarkActiveCell(k);
    month_->MonthTextBox[static_cast<std::size_t>(k)]->setFocus();
}

void TabForm::SetVisible(bool visible) {
    // The window itself stays: it holds its place in the main window, and
    // the layout is taken from its size before anything is shown in it.
    TabStrip1->setVisible(visible);
    SSTab1->setVisible(visible);
}

void TabForm::SetEnabled(bool enabled) {
    setEnabled(enabled);
}

int TabForm::PageTabs() const {
    return TabStrip1->count();
}

void TabForm::RemovePageTab(int position) {
    if (position < 1 || position > TabStrip1->count())
        return;
    const QSignalBlocker quiet(TabStrip1);
    TabStrip1->removeTab(position - 1);
    selectedTab_ = -1;
}

void TabForm::InsertPageTab(int position, const QString& caption) {
    const QSignalBlocker quiet(TabStrip1);
    selectedTab_ = -1;
    const int index = std::clamp(position - 1, 0, TabStrip1->count());
    // The caption is the user's page title: an "&" in it shows as typed.
    TabStrip1->insertTab(index, LiteralAmpersands(caption));
    // The tab remembers its page: the first page with this caption that no
    // other tab shows yet. The summary tab (and an unknown caption) has none.
    int slot = kNoSlot;
    for (int n = 0; n < 10 && slot == kNoSlot; ++n) {
        if (state_.Setup.PageFormCaptions[static_cast<std::size_t>(n)] != caption ||
            caption.isEmpty())
            continue;
        bool taken = false;
        for (int t = 0; t < TabStrip1->count(); ++t)
            taken = taken || (t != index && TabStrip1->tabData(t).toInt() == n &&
                              TabStrip1->tabData(t).isValid());
        if (!taken)
            slot = n;
    }
    TabStrip1->setTabData(index, slot);
}

void TabForm::SetPageTabToolTip(int position, const QString& tip) {
    if (position >= 1 && position <= TabStrip1->count())
        TabStrip1->setTabToolTip(position - 1, tip);
}

QString TabForm::PageTabToolTip(int position) const {
    if (position < 1 || position > TabStrip1->count())
        return {};
    return TabStrip1->tabToolTip(position - 1);
}

QString TabForm::SelectedPageTabCaption() const {
    return TabCaption(TabStrip1->currentIndex());
}

int TabForm::SelectedPageTab() const {
    return TabStrip1->currentIndex() + 1;
}

void TabForm::SelectPageTab(int position) {
    if (position < 1 || position > TabStrip1->count())
        return;
    {
        const QSignalBlocker quiet(TabStrip1);
        TabStrip1->setCurrentIndex(position - 1);
    }
    TabStrip1Click();
}

int TabForm::PageTabPosition(int slot) const {
    if (!AppState::IsPageSlot(slot))
        return 0;
    for (int t = 0; t < TabStrip1->count(); ++t)
        if (SlotOfTab(t) == slot)
            return t + 1;
    return 0;
}

QString TabForm::TabCaption(int index) const {
    return WithoutDoubledAmpersands(TabStrip1->tabText(index));
}

void TabForm::ShowCurrentPageTab() {
    const int tabs = TabStrip1->count();
    if (tabs == 0)
        return;
    // The tabs were made afresh with their signals held, and the strip marks
    // its first tab whatever page the views show and typing goes to.
    int position = 0;
    if (SummaryTabSelected()) {
        for (int t = 0; t < tabs; ++t)
            if (TabCaption(t) == kSummary && SlotOfTab(t) == kNoSlot)
                position = t + 1;
    } else {
        position = PageTabPosition(state_.Edit.CurrentSlot);
    }
    if (position > 0) {
        {
            const QSignalBlocker quiet(TabStrip1);
            TabStrip1->setCurrentIndex(position - 1);
        }
        selectedTab_ = position - 1;
        state_.Edit.SelectedTabCaption = TabCaption(position - 1);
        // Reading the calendar's setup gave typing the first page's font:
        // the page on show gives it its own again, as a click on its tab does.
        ApplyPageFont();
        return;
    }
    // The page on show (or the summary) is no longer there: the page on
    // show behind the summary, else the first page in use, chosen as a
    // click on its tab chooses it (texts saved, the lock given back).
    const int page = SummaryTabSelected() ? PageTabPosition(state_.Edit.CurrentSlot) : 0;
    SelectPageTab(page > 0 ? page : 1);
}

int TabForm::SlotOfTab(int index) const {
    const QVariant data = TabStrip1->tabData(index);
    if (data.isValid() && data.toInt() != kNoSlot)
        return data.toInt();
    if (data.isValid())
        return kNoSlot; // the summary tab
    const QString caption = TabCaption(index);
    for (int n = 0; n < 10; ++n)
        if (!caption.isEmpty() &&
            state_.Setup.PageFormCaptions[static_cast<std::size_t>(n)] == caption)
            return n;
    return kNoSlot;
}

bool TabForm::SummaryTabSelected() const {
    return state_.Edit.SelectedTabCaption == kSummary;
}

bool TabForm::SummaryShown() const {
    return ports_.Settings().ShowSummarySheet() && SummaryTabSelected();
}

void TabForm::TabStrip1Click() {
    const int index = TabStrip1->currentIndex();
    if (index < 0)
        return;
    MainWindowPort& main = ports_.MainWindow();
    // The texts being edited belong to the page of the tab selected before;
    // when they cannot be saved, that tab stays selected.
    if (!ports_.Ops().LeaveEditState()) {
        // The tab handled last; until a click has run (or after the tabs
        // were made afresh) the tab of the page on show.
        const int before = selectedTab_ >= 0 && selectedTab_ < TabStrip1->count()
                               ? selectedTab_
                               : std::max(0, PageTabPosition(state_.ShownPageSlot()) - 1);
        const QSignalBlocker quiet(TabStrip1);
        TabStrip1->setCurrentIndex(before);
        return;
    }
    selectedTab_ = index;
    main.SetViewItemEnabled(1, true);
    main.SetViewItemEnabled(2, true);

    state_.Edit.SelectedTabCaption = TabCaption(index);
    const int slot = SlotOfTab(index);
    if (!SummaryTabSelected()) {
        // A tab names a page; one whose page cannot be told keeps the page
        // shown before.
        if (AppState::IsPageSlot(slot))
            SelectedTabSlot = slot;
        ports_.Ops().SetPrintPeriodForTab(false);
        state_.Print.PrintOneWeek = false;
        state_.Print.PrintTwoWeeks = true;
        state_.Print.PrintMonth = false;
        state_.Print.PrintSummary = false;
        const ViewKind view = state_.View().ViewName;
        if (view == ViewKind::OneWeek || view == ViewKind::TwoWeeks) {
            const bool one = view == ViewKind::OneWeek;
            state_.View().MonthViewActive = false;
            ShowWeekShiftState();
            state_.View().Show(view);
            if (one)
                ShowOneWeek();
            else
                ShowTwoWeeks();
            SelectViewPage(WeekPageIndex);
        } else if (view == ViewKind::Month) {
            state_.View().MonthViewActive = true;
            state_.View().Show(ViewKind::Month);
            SelectViewPage(MonthPageIndex);
        } else if (view == ViewKind::Year) {
            // Back from the summary, which showed the week page: the page of
            // the view that was chosen before it.
            SelectViewPage(YearPageIndex);
        } else if (view == ViewKind::DayToDo) {
            SelectViewPage(DayPageIndex);
        }
    } else {
        // The summary has no page of its own: the page shown before stays
        // current (its table, its font), so that leaving the summary finds
        // everything as it was.
        main.SetViewItemEnabled(1, false);
        main.SetViewItemEnabled(2, false);
        state_.View().WeekStartDay = 2;
        state_.View().ShowShift(ShiftButtonState::WedToSun);
        ports_.Ops().SetPrintPeriodForTab(true);
        state_.Print.PrintOneWeek = true;
        state_.Print.PrintTwoWeeks = false;
        state_.Print.PrintMonth = false;
        state_.Print.PrintSummary = true;
    }

    ApplyPageFont();
    if (!AppState::IsPageSlot(SelectedTabSlot))
        SelectedTabSlot = state_.ShownPageSlot();
    state_.Edit.CurrentSlot = SelectedTabSlot;
    SelectCurrentPageTable(state_);
    main.SetCaption(state_.Files.RecentNames[0] + QStringLiteral(" - ") +
                    state_.Edit.SelectedTabCaption);

    SetPickerDate(state_.View().ShownDate);
    RefreshViews();
    FocusCurrentDate();
}

void TabForm::ApplyPageFont() {
    const auto n =
        static_cast<std::size_t>(AppState::IsPageSlot(SelectedTabSlot) ? SelectedTabSlot : 0);
    state_.Edit.CurrentFont = state_.Setup.PageFont[n];
    state_.Edit.FontDialogFont = state_.Edit.CurrentFont;
    // What is typed next into the box being edited takes the page's font:
    // the entry form's box while that form is open.
    RichTextBox* box = state_.Edit.EntryFormOpen       ? ports_.EntryForm().EntryTextBox()
                       : state_.View().MonthViewActive ? month_->MonthEdit.TextBox
                                                       : DayTextBox(state_.Edit.CurrentDayCell);
    if (box == nullptr)
        return;
    QTextCursor caret = box->textCursor();
    caret.clearSelection();
    box->setTextCursor(caret);
    if (!state_.Edit.CurrentFont.Name.isEmpty())
        box->SetSelFontName(state_.Edit.CurrentFont.Name);
    box->SetSelFontSize(state_.Edit.CurrentFont.Size);
    box->SetSelColor(state_.Edit.CurrentFont.Color);
    box->SetSelBold(state_.Edit.CurrentFont.Bold);
    box->SetSelItalic(state_.Edit.CurrentFont.Italic);
    box->SetSelUnderline(state_.Edit.CurrentFont.Underline);
    box->SetSelStrikeThru(state_.Edit.CurrentFont.Strikethru);
}

void TabForm::SSTab1Click(int page) {
    MainWindowPort& main = ports_.MainWindow();
    // The page is already on show; what was edited belongs to the page shown
    // before, which stays when it cannot be saved. At the end of a wait for
    // the lock the page changes with the lock kept.
    if (!keepEditState_ && !ports_.Ops().LeaveEditState()) {
        const QSignalBlocker quiet(SSTab1);
        if (shownPage_ >= 0)
            SSTab1->setCurrentIndex(shownPage_);
        return;
    }
    shownPage_ = page;
    // The day selected before stays selected: the focus Qt gave a box of
    // the new page (which shows the days of an earlier fill) goes, and the
    // new page is filled around the current date.
    DropFocusIn(page);
    ports_.Ops().CloseToDoDatabase();
    day_->Text4->clear();
    switch (page) {
    case DayPageIndex: {
        state_.View().Show(ViewKind::DayToDo);
        state_.View().ViewName = ViewKind::DayToDo;
        state_.View().ToDoViewActive = true;
        state_.View().MonthViewActive = false;
        ports_.Ops().OpenToDoDatabase();
        FillToDoList();
        SetPickerDate(state_.View().CurrentDate);
        state_.View().ShownDate = state_.View().CurrentDate;
        RefreshViews();
        SetViewTabStops();
        // The long description of the item the fill selected (row 1 unless
        // an item was to be selected again): Text4 belongs to that row.
        if (const std::optional<QString> longText = day_->ToDo()->SelectedLongText())
            day_->Text4->setPlainText(*longText);
        return;
    }
    case WeekPageIndex: {
        state_.View().WeekStartDay = IsWeekend(state_.View().CurrentDate) ? 4 : 2;
        ShowWeekShiftState();
        if (!SummaryTabSelected()) {
            state_.View().MonthViewActive = false;
            state_.View().ViewName = state_.View().LastViewName == ViewKind::OneWeek
                                         ? ViewKind::OneWeek
                                         : ViewKind::TwoWeeks;
        }
        state_.View().LastViewName = state_.View().ViewName;
        main.SetTitleBox(DateLabel(state_.View().CurrentDate));
        if (state_.View().ViewName == ViewKind::TwoWeeks) {
            state_.View().Show(ViewKind::TwoWeeks);
            ShowTwoWeeks();
        } else {
            state_.View().Show(ViewKind::OneWeek);
            ShowOneWeek();
        }
        break;
    }
    case MonthPageIndex:
        // The week page returns to the week kind left: the View menu may have
        // named the month already before its page came on show.
        if (state_.View().ViewName == ViewKind::OneWeek ||
            state_.View().ViewName == ViewKind::TwoWeeks)
            state_.View().LastViewName = state_.View().ViewName;
        state_.View().MonthViewActive = true;
        state_.View().ViewName = ViewKind::Month;
        // A weekend day must have a column to stand in.
        if (state_.View().MonthWeekDays == 5 && IsWeekend(state_.View().CurrentDate))
            state_.View().MonthWeekDays = 7;
        main.SetTitleBox(TitleText(MonthPageIndex, state_.View().CurrentDate));
        ShowMonthShiftState();
        state_.View().Show(ViewKind::Month);
        break;
    case YearPageIndex:
        state_.View().ViewName = ViewKind::Year;
        year_->ShowYear(state_.View().CurrentDate);
        year_->ShowCurrentDay(state_.View().CurrentDate);
        main.SetTitleBox(TitleText(YearPageIndex, state_.View().CurrentDate));
        state_.View().Show(ViewKind::Year);
        break;
    default:
        return;
    }
    state_.View().ShownDate = state_.View().CurrentDate;
    RefreshViews();
    SetViewTabStops();
    FocusCurrentDate();
}

void TabForm::ShowWeekShiftState() {
    state_.View().ShowShift(state_.View().WeekStartDay == 4 ? ShiftButtonState::MonToFri
                                                            : ShiftButtonState::WedToSun);
}

void TabForm::ShowMonthShiftState() {
    state_.View().ShowShift(state_.View().MonthWeekDays == 5 ? ShiftButtonState::SevenDay
                                                             : ShiftButtonState::FiveDay);
}

// --- Day texts -------------------------------------------------------------------

bool TabForm::SaveDayCells() {
    // The store's save tries a busy file again itself.
    std::vector<QDate> refused;
    const EngineStatus status = SaveEditedTexts(refused);
    if (status.ok())
        SSPanel1[static_cast<std::size_t>(PageOnShow())]->ShowNoteMarks();
    return Saved(status, refused);
}

bool TabForm::Saved(const EngineStatus& status, const std::vector<QDate>& refused) {
    if (!status.ok()) {
        ReportSaveFailure(dialogs_, status);
        return false;
    }
    if (refused.empty())
        return true;
    // The user stays where he is once, to copy what he typed; the next save
    // passes those days by.
    ReportSaveRefused(dialogs_, refused);
    return false;
}

EngineStatus TabForm::SaveEditedTexts(std::vector<QDate>& refused) {
    // Days that could not be read show nothing of theirs, and nothing can
    // have been typed into them.
    if (textsUnread_)
        return EngineStatus::Ok();
    if (SummaryTabSelected())
        return EngineStatus::Ok(); // the summary holds no texts of its own
    if (state_.View().MonthViewActive)
        return SaveOnePanel(month_->MonthEdit, refused);
    // On the year and day pages the text being edited is the panel's; the
    // week cells there only show what is stored.
    if (shownPage_ == YearPageIndex)
        return SaveOnePanel(year_->YearEdit, refused);
    if (shownPage_ == DayPageIndex)
        return SaveOnePanel(day_->DayEdit, refused);
    return SaveWeekCells(state_, *week_, refused);
}

EngineStatus TabForm::SaveOnePanel(EditPanel& panel, std::vector<QDate>& refused) {
    const std::size_t before = refused.size();
    const bool changed = ChangedSinceStored(panel.TextBox);
    const EngineStatus status = &panel == &month_->MonthEdit
                                    ? SaveMonthPanel(state_, *month_, refused)
                                    : SavePanelCell(state_, panel.Cell(), refused);
    if (!status.ok() || !changed || refused.size() != before)
        return status;
    // The three panels show the same day: the others show what is stored
    // now, with its stamp, unless the user changed them to something else.
    for (EditPanel* other : {&day_->DayEdit, &month_->MonthEdit, &year_->YearEdit}) {
        if (other == &panel || other->Date() != panel.Date())
            continue;
        RichTextBox* box = other->TextBox;
        const QString rtf = panel.TextBox->TextRTF();
        if (ChangedSinceStored(box) && box->TextRTF() != rtf)
            continue;
        box->SetTextRTF(rtf);
        MarkStored(box, StoredStamp(panel.TextBox));
    }
    return status;
}

bool TabForm::SaveMonthEditCell() {
    std::vector<QDate> refused;
    const EngineStatus status =
        textsUnread_ ? EngineStatus::Ok() : SaveOnePanel(month_->MonthEdit, refused);
    return Saved(status, refused);
}

bool TabForm::SavePanel(EditPanel& panel) {
    std::vector<QDate> refused;
    const EngineStatus status = textsUnread_ ? EngineStatus::Ok() : SaveOnePanel(panel, refused);
    return Saved(status, refused);
}

bool TabForm::RefreshDayCells() {
    // This runs right after a lock was taken, and what the cells show now is
    // what the next save writes back. A cached stamp only tells the second
    // of the last write: another program that saved, posted or replaced on
    // the same day within that second left the same stamp on another text,
    // and a cell that kept its old text would write it back over theirs. So
    // every week cell reads its row again; a text already on show is not set
    // again, and the carets stay where the user put them.
    // Days left unread by a fill are read as a fill reads them.
    if (textsUnread_)
        return ReadTextsOnShow(false).ok();
    bool read = true;
    if (!SummaryShown()) {
        std::vector<std::pair<int, int>> selections; // anchor, position
        for (RichTextBox* box : week_->DayTextBox)
            selections.emplace_back(box->textCursor().anchor(), box->textCursor().position());
        state_.Edit.CellStamps.fill(0);
        read = RefreshWeekCells(state_, *week_).ok();
        for (std::size_t i = 0; i < week_->DayTextBox.size(); ++i) {
            RichTextBox* box = week_->DayTextBox[i];
            QTextCursor caret = box->textCursor();
            const auto [anchor, position] = selections[i];
            if (caret.anchor() == anchor && caret.position() == position)
                continue;
            const int last = std::max(0, box->document()->characterCount() - 1);
            caret.setPosition(std::clamp(anchor, 0, last));
            caret.setPosition(std::clamp(position, 0, last), QTextCursor::KeepAnchor);
            box->setTextCursor(caret);
        }
    }
    std::vector<DayCellRef> panels{day_->DayEdit.Cell(), month_->MonthEdit.Cell(),
                                   year_->YearEdit.Cell()};
    // A panel keeps its caret where the user put it (the lock may have been
    // taken by the click or key that placed it).
    std::vector<int> carets;
    for (const DayCellRef& panel : panels)
        carets.push_back(panel.box->textCursor().position());
    read = LoadDayTexts(state_.Edit.CurrentPageTable, panels).ok() && read;
    for (std::size_t i = 0; i < panels.size(); ++i)
        panels[i].box->SetSelStart(carets[i]);
    // The month cells on show take what others saved too (the panel was
    // read above, with its caret kept).
    if (PageOnShow() == MonthPageIndex) {
        std::vector<DayCellRef> cells = month_->TextCells();
        std::erase_if(cells, [this](const DayCellRef& cell) {
            return cell.box == month_->MonthEdit.TextBox;
        });
        read = LoadDayTexts(state_.Edit.CurrentPageTable, cells).ok() && read;
    }
    SSPanel1[static_cast<std::size_t>(PageOnShow())]->ShowNoteMarks(); // what others saved
    return read;
}

void TabForm::ShowEditPanels(const QDate& date) {
    if (!date.isValid())
        return;
    WorkDateKey = MakeDateKey(date);
    for (EditPanel* panel : {&day_->DayEdit, &month_->MonthEdit, &year_->YearEdit})
        panel->ShowDate(date);
    PageTable* page = state_.Edit.CurrentPageTable;
    const EngineStatus read =
        LoadDayTexts(page, std::vector<DayCellRef>{day_->DayEdit.Cell(), month_->MonthEdit.Cell(),
                                                   year_->YearEdit.Cell()});
    if (!read.ok() && page != nullptr && page->IsOpen())
        MarkUnread(true);
}

// --- Boxes -----------------------------------------------------------------------

// A box asked for from outside shows its day and text, also on a page that
// is not on show (a page is filled when first needed).

RichTextBox* TabForm::DayTextBox(int index) {
    if (index < 0 || index > 9)
        return nullptr;
    EnsureFilled(WeekPageIndex);
    return week_->DayTextBox[static_cast<std::size_t>(index)];
}

RichTextBox* TabForm::MonthEditTextBox() {
    EnsureFilled(MonthPageIndex);
    return month_->MonthEdit.TextBox;
}

RichTextBox* TabForm::DayEditTextBox() {
    EnsureFilled(DayPageIndex);
    return day_->DayEdit.TextBox;
}

RichTextBox* TabForm::YearEditTextBox() {
    EnsureFilled(YearPageIndex);
    return year_->YearEdit.TextBox;
}
