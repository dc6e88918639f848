// What Search and Replace does. (Its controls are in SearchLayout.cpp, the
// matching and the scan of the pages in SearchRules.)
#include "search/Search.h"

#include "controls/DateRangePicker.h"
#include "controls/PageChooser.h"
#include "controls/RichTextBox.h"
#include "controls/Twips.h"
#include "search/FindAll.h"
#include "search/TextIndexBuilder.h"
#include "search/rules/SearchRules.h"
#include "state/AppState.h"
#include "state/Dialogs.h"
#include "state/StateOperations.h"
#include "state/UnkeptContent.h"
#include "store/DateKeys.h"
#include "store/DayEntries.h"

#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTextCursor>
#include <QTimer>

#include <algorithm>
#include <span>

namespace {

const QString kFindFirst = QStringLiteral("Find &First");
const QString kFindNext = QStringLiteral("Find &Next");

} // namespace

Search::Search(AppState& state, Dialogs& dialogs, Ports& ports, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), state_(state),
      dialogs_(dialogs), ports_(ports) {
    setObjectName(QStringLiteral("Search"));
    setWindowTitle(QStringLiteral("Search and Replace"));
    // Modal to the program's window (a second program in the same process,
    // as in the tests, is not held up).
    setWindowModality(Qt::WindowModal);
    // The layout is made for a narrow sans-serif face; Arial is one the
    // program can count on (its metric twin is installed with it).
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(8.25);
    setFont(font);
    BuildControls();
    PlaceControls();
    ConnectControls();
    ShowReplaceCaptions();
    indexBuilder_ = new TextIndexBuilder(state_, parent);
    indexBuilder_->setParent(this);
    findAll_ = new FindAll(state_, dialogs_, ports_, *indexBuilder_, parent);
}

Search::~Search() {
    delete findAll_; // it uses the index build, which goes with this dialog
}

void Search::ConnectControls() {
    connect(FindNext, &QPushButton::clicked, this, [this] { FindNextClick(); });
    connect(Replace, &QPushButton::clicked, this, [this] { ReplaceClick(); });
    connect(ReplaceAll, &QPushButton::clicked, this, [this] { ReplaceAllClick(); });
    connect(ReplaceTextBox, &QLineEdit::textChanged, this, [this] { ShowReplaceCaptions(); });
    connect(Cancel, &QPushButton::clicked, this, [this] { CancelClick(); });
    connect(dates, &DateRangePicker::StartStepped, this,
            [this](char unit, int step) { StepStartDate(unit, step); });
    connect(dates, &DateRangePicker::EndStepped, this,
            [this](char unit, int step) { StepEndDate(unit, step); });
    for (QWidget* watched : std::initializer_list<QWidget*>{SearchTextBox, ReplaceTextBox,
                                                            DateTextBox, DayTextBox->viewport()})
        watched->installEventFilter(this);
}

// --- Opening -----------------------------------------------------------------------

void Search::OpenSearch() {
    SearchResume = 0;
    pageChooser->SetCaptions(state_.Setup.PageFormCaptions);
    pageChooser->SetPagesEnabled(true);
    show();
    raise();
    activateWindow();
    Activate();
}

void Search::OpenFindAll() {
    findAll_->OpenFindAll();
}

void Search::Activate() {
    // The box is narrower than a day cell: wrapped at the cell's margin,
    // its lines would run out sideways; it wraps at its own width then.
    const int margin = static_cast<int>(state_.Setup.TextRightMargin);
    const bool fits =
        Twips::toPixels(margin, DayTextBox->logicalDpiX()) <= DayTextBox->contentsRect().width();
    DayTextBox->SetRightMargin(fits ? margin : 0);
    ShowDates();
    SearchTextBox->setFocus(Qt::OtherFocusReason);
}

void Search::ShowDates() {
    dates->ShowStart(state_.Edit.RangeStartDate);
    dates->ShowEnd(state_.Edit.RangeEndDate);
}

void Search::StepStartDate(char unit, int step) {
    state_.Edit.RangeStartDate = StepDate(state_.Edit.RangeStartDate, unit, step);
    ShowDates();
}

void Search::StepEndDate(char unit, int step) {
    state_.Edit.RangeEndDate = StepDate(state_.Edit.RangeEndDate, unit, step);
    ShowDates();
}

// --- The search ----------------------------------------------------------------------

bool Search::Searching() const {
    return FindNext->text().compare(kFindNext, Qt::CaseInsensitive) == 0;
}

void Search::SetSearching(bool searching) {
    FindNext->setText(searching ? kFindNext : kFindFirst);
}

PageSelection Search::CheckedPages() const {
    return pageChooser->CheckedPages();
}

void Search::ReadSearchTexts() {
    SearchText = SearchTextBox->text().trimmed();
    ReplaceText = ReplaceTextBox->text().trimmed();
}

void Search::ShowReplaceCaptions() {
    const bool deletes = ReplaceTextBox->text().trimmed().isEmpty();
    Replace->setText(deletes ? QStringLiteral("&Delete") : QStringLiteral("&Replace"));
    ReplaceAll->setText(deletes ? QStringLiteral("Delete &All") : QStringLiteral("Replace &All"));
}

void Search::FindNextClick() {
    // The boxes as they stand now, as if they had just lost the focus.
    ReadSearchTexts();
    const PageSelection pages = CheckedPages();
    if (std::none_of(pages.begin(), pages.end(), [](bool checked) { return checked; })) {
        dialogs_.Message(QStringLiteral("Data Ommission"),
                         QStringLiteral("You must select one or more calendar pages to search."),
                         MessageStyle::Critical);
        return;
    }
    if (Searching()) {
        const int position = FindSearchText(DayTextBox->Text(), SearchText, SearchResume);
        if (position >= 0) {
            SelectOccurrence(position);
            return;
        }
        ScanOn();
        return;
    }
    SearchSlot = 0;
    currentRow_ = 0;
    if (!ports_.Ops().LockPagesToSearch(pages))
        return; // a page is taken: the user has been told, no search
    searchedPages_ = pages;
    pagesLocked_ = true;
    ScanOn();
}

void Search::ScanOn() {
    ClearDisplay();
    while (SearchSlot < 10) {
        const int slot = SearchSlot;
        if (searchedPages_[static_cast<std::size_t>(slot)]) {
            const DayScan scan =
                FindNextDay(state_.PageTables(slot), currentRow_, state_.Edit.RangeStartDate,
                            state_.Edit.RangeEndDate, SearchText);
            if (scan.indexNotBuilt)
                indexBuilder_->Start(); // the next searches answer at once
            if (!scan.status.ok()) {
                StopOnBusyFile();
                return;
            }
            // Every day of the range met counts as shown, found or not.
            if (scan.dayInRange)
                SetSearching(true);
            if (scan.found) {
                currentRow_ = scan.found->rowid;
                ShowDay(*scan.found);
                SelectOccurrence(scan.found->position);
                return;
            }
        }
        ++SearchSlot;
        currentRow_ = 0;
    }
    EndSearch();
}

void Search::EndSearch() {
    dialogs_.Message(QStringLiteral("Plannora 2000 Search"),
                     Searching() ? QStringLiteral("The specified calendars have been searched.")
                                 : QStringLiteral("Your search text was not found in the selected "
                                                  "calendars."),
                     MessageStyle::Information);
    ClearDisplay();
    SetSearching(false);
    ReleaseLocks();
    Cancel->setFocus(Qt::OtherFocusReason);
}

void Search::StopOnBusyFile() {
    // The file stayed held by another program past the short wait: the
    // search stops and says so, instead of passing over the rest of the page
    // as if it held nothing.
    dialogs_.Message(QStringLiteral("Plannora 2000 Search"),
                     QStringLiteral("The calendar file is busy just now, so not every selected "
                                    "calendar could be searched. Please try again in a moment."),
                     MessageStyle::Information);
    ClearDisplay();
    SetSearching(false);
    ReleaseLocks();
    Cancel->setFocus(Qt::OtherFocusReason);
}

void Search::ReleaseLocks() {
    // Only what this search took; the Program frees nothing it did not
    // take itself.
    if (!pagesLocked_)
        return;
    pagesLocked_ = false;
    ports_.Ops().ReleaseSelectedCalendars(searchedPages_);
}

void Search::ShowDay(const FoundDay& day) {
    pageNameLabel->setText(state_.Setup.PageFormCaptions[static_cast<std::size_t>(SearchSlot)]);
    DateTextBox->setText(DateLabel(day.date));
    DayTextBox->SetTextRTF(day.rtf);
    SetSearching(true);
}

void Search::ClearDisplay() {
    pageNameLabel->clear();
    DateTextBox->clear();
    DayTextBox->clear();
}

void Search::SelectOccurrence(int position) {
    DayTextBox->setFocus(Qt::OtherFocusReason);
    DayTextBox->SetSelStart(position);
    DayTextBox->SetSelLength(static_cast<int>(SearchText.size()));
    SearchResume = position + static_cast<int>(SearchText.size());
}

void Search::ReplaceClick() {
    QTextCursor selection = DayTextBox->textCursor();
    if (!Searching() || !selection.hasSelection()) {
        FindNext->setFocus(Qt::OtherFocusReason);
        return;
    }
    ReadSearchTexts();
    // A day holding what a rewrite would lose is changed only when the user
    // says so; otherwise it stays as it is and the search goes on from here.
    if (!DayTextBox->MayChange()) {
        FindNext->setFocus(Qt::OtherFocusReason);
        return;
    }
    const int start = selection.selectionStart();
    ReplaceOccurrence(*DayTextBox->document(), start, selection.selectionEnd() - start,
                      ReplaceText);
    QTextCursor caret(DayTextBox->document());
    caret.setPosition(start + static_cast<int>(ReplaceText.size()));
    DayTextBox->setTextCursor(caret);
    const int after = start + static_cast<int>(ReplaceText.size());
    SaveShownDay();

    const int position = FindSearchText(DayTextBox->Text(), SearchText, after);
    if (position >= 0) {
        SelectOccurrence(position);
        return;
    }
    ScanOn();
}

void Search::ReplaceAllClick() {
    ReadSearchTexts();
    const PageSelection pages = CheckedPages();
    if (std::none_of(pages.begin(), pages.end(), [](bool checked) { return checked; })) {
        dialogs_.Message(QStringLiteral("Data Ommission"),
                         QStringLiteral("You must select one or more calendar pages to search."),
                         MessageStyle::Critical);
        return;
    }
    // A search under way ends: all of the range is replaced, from its start.
    ClearDisplay();
    SetSearching(false);
    ReleaseLocks();
    if (!ports_.Ops().LockPagesToSearch(pages))
        return; // a page is taken: the user has been told, nothing changes
    searchedPages_ = pages;
    pagesLocked_ = true;

    std::vector<ReplacedDay> days;
    int occurrences = 0;
    int leftAlone = 0;
    for (SearchSlot = 0; SearchSlot < 10; ++SearchSlot) {
        if (!pages[static_cast<std::size_t>(SearchSlot)])
            continue;
        std::int64_t row = 0;
        for (;;) {
            const DayScan scan =
                FindNextDay(state_.PageTables(SearchSlot), row, state_.Edit.RangeStartDate,
                            state_.Edit.RangeEndDate, SearchText);
            if (scan.indexNotBuilt)
                indexBuilder_->Start();
            if (!scan.status.ok()) {
                StopOnBusyFile(); // nothing has been written
                return;
            }
            if (!scan.found)
                break;
            row = scan.found->rowid;
            const ReplacedText replaced =
                ReplaceEveryOccurrence(scan.found->rtf, SearchText, ReplaceText);
            if (replaced.count == 0)
                continue;
            // A day holding what a rewrite would lose is shown and asked
            // about, as the single replace asks.
            if (!replaced.unkept.isEmpty()) {
                ShowDay(*scan.found);
                const bool change = ConfirmUnkeptLoss(dialogs_, replaced.unkept);
                ClearDisplay();
                if (!change) {
                    ++leftAlone;
                    continue;
                }
            }
            occurrences += replaced.count;
            days.push_back({SearchSlot, scan.found->rowid, replaced.rtf, replaced.plainTextEmpty});
        }
    }
    SearchSlot = 0;
    const float stamp = MakeChangeStamp(state_.Now().time());
    const EngineStatus status = ReplaceDayTexts(state_.CalendarDatabase, days, stamp);
    SetSearching(false);
    ReleaseLocks();
    if (!status.ok()) {
        dialogs_.Message(QStringLiteral("Data Save Error"),
                         QStringLiteral("The replacements could not be saved because the calendar "
                                        "file is busy or cannot be written. No day has been "
                                        "changed."),
                         MessageStyle::Critical);
        return;
    }
    ReportReplaceAll(occurrences, static_cast<int>(days.size()), leftAlone);
    Cancel->setFocus(Qt::OtherFocusReason);
}

void Search::ReportReplaceAll(int occurrences, int days, int leftAlone) {
    QString text;
    if (occurrences == 0 && leftAlone == 0) {
        text = QStringLiteral("Your search text was not found in the selected calendars.");
    } else {
        const QString counted =
            (occurrences == 1 ? QStringLiteral("1 occurrence was")
                              : QStringLiteral("%1 occurrences were").arg(occurrences)) +
            (ReplaceText.isEmpty() ? QStringLiteral(" deleted from ")
                                   : QStringLiteral(" replaced in ")) +
            (days == 1 ? QStringLiteral("1 day.") : QStringLiteral("%1 days.").arg(days));
        text = counted;
        if (leftAlone > 0)
            text += leftAlone == 1
                        ? QStringLiteral(" 1 day was left as it was.")
                        : QStringLiteral(" %1 days were left as they were.").arg(leftAlone);
    }
    dialogs_.Message(QStringLiteral("Plannora 2000 Search"), text, MessageStyle::Information);
}

bool Search::SaveShownDay() {
    // A fresh change stamp: every program showing this day reloads it at its
    // next refresh instead of keeping (and later saving back) the old text.
    // A day left with no text has no row, as after typing.
    const ReplacedDay day{SearchSlot, currentRow_, DayTextBox->TextRTF(),
                          DayTextBox->Text().isEmpty()};
    const float stamp = MakeChangeStamp(state_.Now().time());
    const EngineStatus status = ReplaceDayTexts(state_.CalendarDatabase, std::span(&day, 1), stamp);
    if (status.ok())
        return true;
    dialogs_.Message(QStringLiteral("Data Save Error"),
                     QStringLiteral("The replacement could not be saved because the calendar file "
                                    "is busy or cannot be written. The day keeps its earlier "
                                    "text."),
                     MessageStyle::Critical);
    return false;
}

void Search::CancelClick() {
    ReleaseLocks();
    ClearDisplay();
    SetSearching(false);
    hide();
    ports_.ViewWindow().RefreshViews();
}

void Search::reject() {
    CancelClick();
}

// --- Focus and clicks ------------------------------------------------------------------

bool Search::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == SearchTextBox || watched == ReplaceTextBox) {
        auto* box = static_cast<QLineEdit*>(watched);
        if (type == QEvent::FocusIn || type == QEvent::MouseButtonRelease) {
            // After the click has placed the caret.
            QTimer::singleShot(0, box, [box] { box->selectAll(); });
        } else if (type == QEvent::FocusOut) {
            ReadSearchTexts();
            // Tabbing on from the replacement lands on the button that uses
            // it.
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            if (box == ReplaceTextBox &&
                (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason))
                QTimer::singleShot(0, FindNext, [this] { FindNext->setFocus(); });
        }
    } else if (watched == DateTextBox && type == QEvent::FocusIn) {
        Cancel->setFocus(Qt::OtherFocusReason);
    } else if (watched == DayTextBox->viewport() && type == QEvent::MouseButtonPress) {
        dialogs_.Message(QStringLiteral("Data Entry Help"),
                         QStringLiteral("You cannot edit data on this form. You can only replace "
                                        "the 'Search Text' with the 'Replace Text'. To edit, find "
                                        "this data in 'Month View' or 'Week View'."),
                         MessageStyle::Information);
        Cancel->setFocus(Qt::OtherFocusReason);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
