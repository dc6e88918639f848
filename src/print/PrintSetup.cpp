/*
 * Builds and runs the Print Setup dialog: a fixed-size form laid out in twips, whose printer combo
 * and paper, orientation, range, period and copies controls write straight into the printer list
 * and the shared print settings in AppState. Saved defaults are read from and written to the
 * PrnData file by ApplyPrintDefaults and SavePrintDefaults. LoadPrintDefaults opens the dialog
 * with them, and Cancel reloads them, so unsaved choices are dropped. The Range choice also sets
 * the month view's days per week, so cancelling and printing both end in ShowViewsAfterPrinting,
 * which redraws the views only when that number changed since opening. Print sends each copy to
 * the page printer as a job of its own, asking for a PDF file first when the printer is a PDF one
 * or unknown.
 */
#include "print/PrintSetup.h"

#include "controls/Twips.h"
#include "print/PrintPreview.h"
#include "print/rules/PrnData.h"
#include "state/AppState.h"
#include "state/Dialogs.h"
#include "state/LockSession.h"
#include "state/Ports.h"
#include "state/StateOperations.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QToolButton>

#include <algorithm>

namespace {

// Activate compares the stored printer name with this text and warns that no default printer has
// been saved.
const QString kNoneSelected = QStringLiteral("None Selected");

// The dialog's size in twips, less its title bar and borders.
constexpr int kClientWidth = 8175;
// PlaceControls turns these into pixels with the dialog's logical DPI, so the fixed size follows
// the screen's DPI.
constexpr int kClientHeight = 4110;

// Positions a widget in twips, counted from its parent. All four values, heights included, use the
// widget's horizontal logical DPI.
void Place(QWidget* widget, int left, int top, int width, int height) {
    const qreal dpi = widget->logicalDpiX();
    widget->setGeometry(Twips::toPixels(left, dpi), Twips::toPixels(top, dpi),
                        Twips::toPixels(width, dpi), Twips::toPixels(height, dpi));
}

// The parent owns the new option and deletes it with itself. The object name lets the option be
// found by name.
QRadioButton* Option(QWidget* parent, const char* name, const QString& caption) {
    auto* option = new QRadioButton(caption, parent);
    option->setObjectName(QLatin1String(name));
    return option;
}

// Like Option: owned by its parent and given an object name.
QLabel* Label(QWidget* parent, const char* name, const QString& caption) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

// A small picture of a sheet of paper standing upright or lying on its side.
QPixmap PagePicture(bool portrait) {
    // Portrait is taller than wide (30 x 38 pixels); landscape swaps the two (38 x 30).
    const QSize size = portrait ? QSize(30, 38) : QSize(38, 30);
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    painter.drawRect(0, 0, size.width() - 1, size.height() - 1);
    painter.setPen(Qt::gray);
    // Lines are 4 pixels apart from y = 6 while y < height - 4. That gives 7 lines for portrait (6
    // to 30) and 5 for landscape (6 to 22), each inset 5 pixels from both sides.
    for (int y = 6; y < size.height() - 4; y += 4)
        painter.drawLine(5, y, size.width() - 6, y);
    return pixmap;
}

} // namespace

PrintSetup::PrintSetup(AppState& state, Dialogs& dialogs, Ports& ports, PrinterList printers,
                       QWidget* parent)
    : QDialog(parent), state_(state), dialogs_(dialogs), ports_(ports),
      printer_(std::move(printers)), pages_(state, dialogs) {
    setObjectName(QStringLiteral("PrintSetup"));
    setWindowTitle(QStringLiteral("Print Setup"));
    // No control box: the dialog is left through its buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // The controls must exist and be placed before the default flags, the printer list and the
    // copies below are written into them.
    BuildControls();
    PlaceControls();

    // Until PrnData says otherwise, the defaults are the dialog's own.
    const bool noDefaults =
        std::none_of(state_.Print.PrintDefaults.begin(), state_.Print.PrintDefaults.end(),
                     [](bool on) { return on; });
    // Only when every flag is off. The four chosen match the options that BuildControls checks.
    if (noDefaults) {
        state_.Print.PrintDefaults[PrintFlag::Letter] = true;
        state_.Print.PrintDefaults[PrintFlag::Landscape] = true;
        state_.Print.PrintDefaults[PrintFlag::MondayToSunday] = true;
        state_.Print.PrintDefaults[PrintFlag::TwoWeeks] = true;
    }
    // The printer list: the current printer first (its name the combo's
    // text), then the others.
    {
        // Blocks Combo1's signals so that adding the names and setting the text do not run
        // ChoosePrinter on each change.
        const QSignalBlocker quiet(Combo1);
        Combo1->addItems(printer_.List().Names());
        Combo1->setEditText(state_.Files.PrinterName);
    }
    ShowPrinterDetails();
    // A size is disabled here only when a printer entry exists and refuses it. With no entry, the
    // options keep their state until ChoosePrinter runs.
    for (auto [option, code] : {std::pair{Option1, PaperCode::Letter},
                                {Option2, PaperCode::Legal},
                                {Option11, PaperCode::Tabloid},
                                {Option12, PaperCode::A4}}) {
        if (const PrinterEntry* entry = printer_.Entry())
            option->setEnabled(entry->Takes(code));
    }
    Text1->setText(QString::number(state_.Print.PrintCopies));
}

PrintSetup::~PrintSetup() = default;

// Creates every control with its caption and first choice, then connects each one to the method
// that passes its value to the printer or the shared state.
void PrintSetup::BuildControls() {
    Frame1 = new QGroupBox(QStringLiteral("Printer"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Combo1 = new QComboBox(Frame1);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setEditable(true);
    // Editable so that a name can be typed. NoInsert keeps typed names out of the list.
    Combo1->setInsertPolicy(QComboBox::NoInsert);
    Label1 = Label(Frame1, "Label1", QStringLiteral("Status:"));
    Label2 = Label(Frame1, "Label2", QStringLiteral("Ready"));
    Label3 = Label(Frame1, "Label3", QStringLiteral("Driver:"));
    Label4 = Label(Frame1, "Label4", {});
    Label5 = Label(Frame1, "Label5", QStringLiteral("Where:"));
    Label6 = Label(Frame1, "Label6", {});

    Label14 = Label(this, "Label14", QStringLiteral("Copies "));
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // UpDown1 is a plain container for the two arrow buttons. PlaceControls splits it between
    // them.
    UpDown1 = new QWidget(this);
    UpDown1->setObjectName(QStringLiteral("UpDown1"));
    UpDown1Up = new QToolButton(UpDown1);
    UpDown1Up->setArrowType(Qt::UpArrow);
    UpDown1Down = new QToolButton(UpDown1);
    UpDown1Down->setArrowType(Qt::DownArrow);

    Frame2 = new QGroupBox(QStringLiteral("Paper Size"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Option1 = Option(Frame2, "Option1", QStringLiteral("8.5 x 11 Letter"));
    Option2 = Option(Frame2, "Option2", QStringLiteral("8.5 x 14 Legal"));
    Option11 = Option(Frame2, "Option11", QStringLiteral("11 x 17 Tabloid"));
    Option12 = Option(Frame2, "Option12", QStringLiteral("210 x 297 mm A4"));
    Option1->setChecked(true);

    Frame3 = new QGroupBox(QStringLiteral("Orientation"), this);
    Frame3->setObjectName(QStringLiteral("Frame3"));
    Option3 = Option(Frame3, "Option3", QStringLiteral("Portrait"));
    Option4 = Option(Frame3, "Option4", QStringLiteral("Landscape"));
    Option4->setChecked(true);
    Picture1 = Label(Frame3, "Picture1", {});
    Picture1->setPixmap(PagePicture(true));
    Picture2 = Label(Frame3, "Picture2", {});
    Picture2->setPixmap(PagePicture(false));
    // Only the landscape picture shows, because Landscape is the checked orientation.
    // OrientationClicked and ApplyPrintDefaults switch the two pictures.
    Picture1->hide();

    Frame4 = new QGroupBox(QStringLiteral("Range"), this);
    Frame4->setObjectName(QStringLiteral("Frame4"));
    Option5 = Option(Frame4, "Option5", QStringLiteral("Monday thru Friday"));
    Option6 = Option(Frame4, "Option6", QStringLiteral("Monday thru Sunday"));
    Option6->setChecked(true);

    Frame5 = new QGroupBox(QStringLiteral("Time Period"), this);
    Frame5->setObjectName(QStringLiteral("Frame5"));
    Option7 = Option(Frame5, "Option7", QStringLiteral("One Week"));
    Option8 = Option(Frame5, "Option8", QStringLiteral("Two Weeks"));
    Option9 = Option(Frame5, "Option9", QStringLiteral("Month "));
    Option10 = Option(Frame5, "Option10", QStringLiteral("Summary"));
    Option8->setChecked(true);
    // Summary stays disabled until SetPeriodForTab is told the summary tab is shown.
    Option10->setEnabled(false);

    auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        // With auto-default off, a button does not become the default just by taking focus.
        b->setAutoDefault(false);
        return b;
    };
    Command1 = button("Command1", QStringLiteral("&Save As Default"));
    Command4 = button("Command4", QStringLiteral("Pre&view"));
    Command2 = button("Command2", QStringLiteral("&Print"));
    Command3 = button("Command3", QStringLiteral("&Cancel"));

    // Choosing from the list and typing both run ChoosePrinter, so typing reselects the printer on
    // every keystroke.
    connect(Combo1, &QComboBox::activated, this, [this] { ChoosePrinter(); });
    connect(Combo1, &QComboBox::editTextChanged, this, [this] { ChoosePrinter(); });
    connect(UpDown1Up, &QToolButton::clicked, this, [this] { StepCopies(1); });
    connect(UpDown1Down, &QToolButton::clicked, this, [this] { StepCopies(-1); });
    connect(Option1, &QRadioButton::clicked, this, [this] { PaperClicked(PaperCode::Letter); });
    connect(Option2, &QRadioButton::clicked, this, [this] { PaperClicked(PaperCode::Legal); });
    connect(Option11, &QRadioButton::clicked, this, [this] { PaperClicked(PaperCode::Tabloid); });
    connect(Option12, &QRadioButton::clicked, this, [this] { PaperClicked(PaperCode::A4); });
    connect(Option3, &QRadioButton::clicked, this,
            [this] { OrientationClicked(PaperOrientation::Portrait); });
    connect(Option4, &QRadioButton::clicked, this,
            [this] { OrientationClicked(PaperOrientation::Landscape); });
    // Each range passes its days per week: 5 for Monday to Friday, 7 for Monday to Sunday.
    connect(Option5, &QRadioButton::clicked, this, [this] { RangeClicked(5); });
    connect(Option6, &QRadioButton::clicked, this, [this] { RangeClicked(7); });
    // The four period options share one handler, which reads again which option is checked.
    for (QRadioButton* period : {Option7, Option8, Option9, Option10})
        connect(period, &QRadioButton::clicked, this, [this] { SetPeriodFlags(); });
    connect(Command1, &QPushButton::clicked, this, [this] { SavePrintDefaults(); });
    connect(Command4, &QPushButton::clicked, this, [this] { ShowPreview(); });
    connect(Command2, &QPushButton::clicked, this, [this] { PrintPages(); });
    connect(Command3, &QPushButton::clicked, this, [this] { CancelPrinting(); });
}

void PrintSetup::PlaceControls() {
    const qreal dpi = logicalDpiX();
    // The fixed size keeps the dialog from being resized, since every control sits at a fixed twip
    // position.
    setFixedSize(Twips::toPixels(kClientWidth, dpi), Twips::toPixels(kClientHeight, dpi));

    // Children of a group box are placed from the box's corner, not the dialog's.
    Place(Frame1, 120, 60, 6015, 1395);
    Place(Combo1, 150, 270, 5715, 330);
    Place(Label1, 150, 675, 870, 240);
    Place(Label2, 1035, 675, 4800, 240);
    Place(Label3, 150, 915, 870, 240);
    Place(Label4, 1035, 915, 4830, 240);
    Place(Label5, 150, 1140, 870, 240);
    Place(Label6, 1035, 1140, 4830, 240);

    Place(Frame2, 120, 1515, 2295, 1515);
    Place(Option1, 150, 255, 2100, 270);
    Place(Option2, 150, 540, 2100, 270);
    Place(Option11, 150, 825, 2100, 270);
    Place(Option12, 150, 1110, 2100, 270);

    Place(Frame3, 2535, 1515, 1695, 1515);
    Place(Option3, 150, 255, 1500, 270);
    Place(Option4, 150, 540, 1500, 270);
    Place(Picture1, 630, 870, 480, 600);
    Place(Picture2, 600, 930, 600, 480);

    Place(Frame5, 4350, 1515, 1785, 1515);
    Place(Option7, 150, 255, 1600, 270);
    Place(Option8, 150, 540, 1600, 270);
    Place(Option9, 150, 825, 1600, 270);
    Place(Option10, 150, 1110, 1600, 270);

    Place(Frame4, 120, 3090, 4110, 900);
    Place(Option5, 150, 270, 3900, 270);
    Place(Option6, 150, 555, 3900, 270);

    Place(Label14, 4410, 3345, 700, 270);
    Place(Text1, 5130, 3300, 600, 330);
    Place(UpDown1, 5730, 3300, 255, 330);
    // The up arrow takes the top half and the down arrow the rest, so with an odd pixel height the
    // down arrow is one pixel taller.
    const int half = UpDown1->height() / 2;
    UpDown1Up->setGeometry(0, 0, UpDown1->width(), half);
    UpDown1Down->setGeometry(0, half, UpDown1->width(), UpDown1->height() - half);

    Place(Command1, 6255, 135, 1815, 405);
    Place(Command4, 6255, 615, 1815, 405);
    Place(Command2, 6255, 1095, 1815, 405);
    Place(Command3, 6255, 1575, 1815, 405);
}

// --- Opening and closing -----------------------------------------------------------

void PrintSetup::LoadPrintDefaults() {
    // Remembers the month view's days per week as it was on opening. ShowViewsAfterPrinting
    // compares the current value against it.
    monthWeekDaysOnShow_ = state_.View().MonthWeekDays;
    ApplyPrintDefaults();
    // Application modal: no other window of the program takes input while the dialog is open.
    setWindowModality(Qt::ApplicationModal);
    show();
    activateWindow();
}

// Loads the saved defaults into the state and the controls, then passes them on through the same
// handlers the controls use. Both opening and Cancel run it.
void PrintSetup::ApplyPrintDefaults() {
    // A missing file or a field that cannot be read leaves the values
    // before it as they were.
    PrnRecord record;
    record.PrinterName = state_.Files.PrinterName;
    record.Flags = state_.Print.PrintDefaults;
    record.Copies = state_.Print.PrintCopies;
    // A4 is carried as a field of its own beside the flags and kept in savedA4_.
    record.A4 = savedA4_;
    ReadPrnData(PrnDataPath(state_.Files.ProgramFolder), record);
    state_.Files.PrinterName = record.PrinterName;
    state_.Print.PrintDefaults = record.Flags;
    state_.Print.PrintCopies = record.Copies;
    savedA4_ = record.A4;

    const auto& flags = state_.Print.PrintDefaults;
    {
        const QSignalBlocker quiet(Combo1);
        Combo1->setEditText(state_.Files.PrinterName);
    }
    // An option group always keeps one option: a flag that is off never
    // clears one, the option whose flag is on is selected.
    if (savedA4_) {
        // With savedA4_ set, A4 is chosen even when the Letter flag is also on.
        Option12->setChecked(true);
    } else {
        if (flags[PrintFlag::Letter])
            Option1->setChecked(true);
        if (flags[PrintFlag::Legal])
            Option2->setChecked(true);
        if (flags[PrintFlag::Tabloid])
            Option11->setChecked(true);
    }
    if (flags[PrintFlag::Portrait])
        Option3->setChecked(true);
    if (flags[PrintFlag::Landscape])
        Option4->setChecked(true);
    if (flags[PrintFlag::MondayToFriday])
        Option5->setChecked(true);
    if (flags[PrintFlag::MondayToSunday])
        Option6->setChecked(true);
    // While the summary tab is on show, "Summary" stays selected.
    if (!state_.Print.PrintSummary) {
        if (flags[PrintFlag::OneWeek])
            Option7->setChecked(true);
        if (flags[PrintFlag::TwoWeeks])
            Option8->setChecked(true);
        if (flags[PrintFlag::Month])
            Option9->setChecked(true);
        if (flags[PrintFlag::Summary])
            Option10->setChecked(true);
    }
    // The pictures follow whichever orientation is now checked. That is the previous one if
    // neither flag is on.
    Picture1->setVisible(Option3->isChecked());
    Picture2->setVisible(!Option3->isChecked());

    // Selects the printer from the name just set, updates which sizes are enabled, and sends the
    // checked size to the printer.
    ChoosePrinter();
    Text1->setText(QString::number(state_.Print.PrintCopies));
    printer_.SetOrientation(Option3->isChecked() ? PaperOrientation::Portrait
                                                 : PaperOrientation::Landscape);
    // This also sets the month view's days per week, which is why leaving the dialog may redraw
    // the views.
    RangeClicked(Option5->isChecked() ? 5 : 7);
    // The period flags follow the option now checked, including a Summary kept while the summary
    // tab is shown.
    SetPeriodFlags();
}

void PrintSetup::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centred on the screen.
    if (const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // Activate runs on every show, so the day names and the printer warning are refreshed each
    // time.
    Activate();
}

void PrintSetup::Activate() {
    // The day names of the locale: "Monday - Friday", "Monday - Sunday".
    const QLocale locale;
    // Qt numbers the days 1 for Monday through 7 for Sunday, so 5 is Friday.
    const QString monday = locale.dayName(1, QLocale::LongFormat);
    Option5->setText(monday + QStringLiteral(" - ") + locale.dayName(5, QLocale::LongFormat));
    Option6->setText(monday + QStringLiteral(" - ") + locale.dayName(7, QLocale::LongFormat));
    // The warning appears on every show for as long as the saved name is the placeholder.
    if (state_.Files.PrinterName == kNoneSelected)
        dialogs_.Message(QStringLiteral("Default Printer Warning"),
                         QStringLiteral("NO DEFAULT PRINTER SELECTED - Please enter your default "
                                        "settings and click 'Save as Default'"),
                         MessageStyle::Information);
}

// Escape and closing the window both act as Cancel.
void PrintSetup::reject() {
    CancelPrinting();
}

// Reloads the saved defaults, which throws away unsaved choices. It then hides the dialog and
// refreshes the views if Range changed the days per week.
void PrintSetup::CancelPrinting() {
    ApplyPrintDefaults();
    hide();
    ShowViewsAfterPrinting();
}

void PrintSetup::ShowViewsAfterPrinting() {
    // The printed pages never change the views; only the Range choice does:
    // the month view takes the days per week it set. Views that did not
    // change are not read again (the file may be the reason printing ended).
    if (state_.View().MonthWeekDays == monthWeekDaysOnShow_)
        return;
    // Updated so that a further call with no new change returns at once.
    monthWeekDaysOnShow_ = state_.View().MonthWeekDays;
    state_.View().ShowShift(ShiftButtonFor(state_));
    ports_.ViewWindow().RefreshViews();
    ports_.ViewWindow().LayoutMonthGrid();
}

// --- The printer --------------------------------------------------------------------

void PrintSetup::ShowPrinterDetails() {
    const PrinterEntry* entry = printer_.Entry();
    // With no printer entry, both labels are emptied.
    Label6->setText(entry ? entry->Port : QString());
    Label4->setText(entry ? entry->Driver : QString());
}

void PrintSetup::ChoosePrinter() {
    printer_.Select(Combo1->currentText());
    ShowPrinterDetails();
    // Each size tried on its own: a size the printer refuses is disabled.
    const PrinterEntry* entry = printer_.Entry();
    for (auto [option, code] : {std::pair{Option1, PaperCode::Letter},
                                {Option2, PaperCode::Legal},
                                {Option11, PaperCode::Tabloid},
                                {Option12, PaperCode::A4}})
        option->setEnabled(entry != nullptr && entry->Takes(code));
    // The printer gets the size whose option is checked, whatever the new printer's list allows.
    printer_.SetPaperSize(SelectedPaper());
}

int PrintSetup::SelectedPaper() const {
    if (Option2->isChecked())
        return PaperCode::Legal;
    if (Option11->isChecked())
        return PaperCode::Tabloid;
    if (Option12->isChecked())
        return PaperCode::A4;
    // Letter is returned when none of the other three is checked.
    return PaperCode::Letter;
}

void PrintSetup::PaperClicked(int paperCode) {
    // Only the printer takes the size. The default flags change only in SavePrintDefaults.
    printer_.SetPaperSize(paperCode);
}

void PrintSetup::OrientationClicked(int orientation) {
    printer_.SetOrientation(orientation);
    Picture1->setVisible(orientation == PaperOrientation::Portrait);
    // Exactly one of the two pictures shows at a time.
    Picture2->setVisible(orientation != PaperOrientation::Portrait);
}

void PrintSetup::RangeClicked(int weekDays) {
    state_.Print.PrintWeekDays = weekDays;
    // One choice sets both the printed week and the month view's week.
    state_.View().MonthWeekDays = weekDays;
}

PrintPeriod PrintSetup::SelectedPeriod() const {
    if (Option7->isChecked())
        return PrintPeriod::OneWeek;
    if (Option8->isChecked())
        return PrintPeriod::TwoWeeks;
    if (Option9->isChecked())
        return PrintPeriod::Month;
    return PrintPeriod::Summary;
}

void PrintSetup::SetPeriodFlags() {
    const PrintPeriod period = SelectedPeriod();
    // Summary also sets the one-week flag. Choosing Summary gives OneWeek true, TwoWeeks false,
    // Month false and Summary true.
    state_.Print.PrintOneWeek = period == PrintPeriod::OneWeek || period == PrintPeriod::Summary;
    state_.Print.PrintTwoWeeks = period == PrintPeriod::TwoWeeks;
    state_.Print.PrintMonth = period == PrintPeriod::Month;
    state_.Print.PrintSummary = period == PrintPeriod::Summary;
}

void PrintSetup::SetPeriodForTab(bool summary) {
    Option7->setEnabled(!summary);
    Option8->setEnabled(!summary);
    Option9->setEnabled(!summary);
    Option10->setEnabled(summary);
    (summary ? Option10 : Option8)->setChecked(true);
    // On the summary tab, Save As Default is disabled, so Summary is never saved as a default from
    // here.
    Command1->setEnabled(!summary);
}

void PrintSetup::StepCopies(int step) {
    // Steps from the stored count, not from the text in Text1, and keeps it within 1 to 99. So 99
    // + 1 stays 99, and 1 - 1 stays 1.
    state_.Print.PrintCopies = std::clamp(state_.Print.PrintCopies + step, 1, 99);
    Text1->setText(QString::number(state_.Print.PrintCopies));
}

// --- Saving the defaults ---------------------------------------------------------------

void PrintSetup::SavePrintDefaults() {
    // Whatever the combo shows, typed or chosen, becomes the saved printer name.
    state_.Files.PrinterName = Combo1->currentText();
    auto& flags = state_.Print.PrintDefaults;
    flags[PrintFlag::Letter] = Option1->isChecked();
    flags[PrintFlag::Legal] = Option2->isChecked();
    flags[PrintFlag::Portrait] = Option3->isChecked();
    flags[PrintFlag::Landscape] = Option4->isChecked();
    flags[PrintFlag::MondayToFriday] = Option5->isChecked();
    flags[PrintFlag::MondayToSunday] = Option6->isChecked();
    flags[PrintFlag::OneWeek] = Option7->isChecked();
    flags[PrintFlag::TwoWeeks] = Option8->isChecked();
    flags[PrintFlag::Month] = Option9->isChecked();
    flags[PrintFlag::Summary] = Option10->isChecked();
    flags[PrintFlag::Tabloid] = Option11->isChecked();
    // A4 has no flag of its own. With A4 checked, the Letter, Legal and Tabloid flags are all
    // saved as false and savedA4_ as true.
    savedA4_ = Option12->isChecked();

    PrnRecord record;
    record.PrinterName = state_.Files.PrinterName;
    record.Flags = flags;
    record.Copies = state_.Print.PrintCopies;
    record.A4 = savedA4_;
    const QString path = PrnDataPath(state_.Files.ProgramFolder);
    // The new defaults stay in the shared state even when writing the file fails.
    if (!WritePrnData(path, record))
        dialogs_.Message(QStringLiteral("Print Setup"),
                         QStringLiteral("The print settings could not be saved in ") +
                             QDir::toNativeSeparators(path) + QStringLiteral("."),
                         MessageStyle::Critical);
    // Focus moves to Print, the usual next step.
    Command2->setFocus();
}

// --- Printing and the preview -----------------------------------------------------------

std::optional<QString> PrintSetup::AskPdfFile() {
    // A non-empty pdfFileForJobs_ is returned as it is, with no file dialog and no question about
    // replacing files.
    if (!pdfFileForJobs_.isEmpty())
        return pdfFileForJobs_;
    FileDialogRequest request;
    request.Title = QStringLiteral("Print to File");
    request.Folder = state_.Files.ProgramFolder;
    // Suggests a name in the program folder, built from the first recent name, the chosen period
    // and the shown date.
    request.FileName = QDir(state_.Files.ProgramFolder)
                           .filePath(PdfFileName(state_.Files.RecentNames[0], SelectedPeriod(),
                                                 state_.View().ShownDate));
    request.Filter = QStringLiteral("PDF Files (*.pdf)|*.pdf|All Files (*.*)|*.*");
    request.DefaultExtension = QStringLiteral(".pdf");
    const std::optional<QString> file = dialogs_.SaveFile(request);
    if (!file)
        return std::nullopt;
    // The file dialog leaves replacing a file to the program: the file
    // chosen and the files of the further copies beside it.
    QStringList existing;
    // With 3 copies, the files for copies 1, 2 and 3 are checked. Copy 1 is checked even when the
    // count is below 1.
    for (int copy = 1; copy <= std::max(1, state_.Print.PrintCopies); ++copy) {
        const QString copyFile = PdfCopyFileName(*file, copy);
        if (QFileInfo::exists(copyFile))
            existing << QDir::toNativeSeparators(copyFile);
    }
    if (existing.isEmpty())
        return file;
    // One existing file gets the singular question; several get one question that lists them all.
    const QString question =
        existing.size() == 1
            ? QStringLiteral("A file named ") + existing.front() +
                  QStringLiteral(" already exists. Do you want to replace it?")
            : QStringLiteral("Files named ") + existing.join(QStringLiteral(", ")) +
                  QStringLiteral(" already exist. Do you want to replace them?");
    // Any answer but Yes, closing the box included, cancels printing.
    if (dialogs_.Message(QStringLiteral("Print to File"), question,
                         MessageStyle::QuestionYesNoDefaultNo) != DialogAnswer::Yes)
        return std::nullopt;
    return file;
}

void PrintSetup::PrintPages() {
    // The dialog is hidden before the file is asked for and the pages are printed.
    hide();
    // Every copy prints the period chosen now, whatever the page does to
    // the period flags.
    const PrintPeriod period = SelectedPeriod();
    const PrinterEntry* entry = printer_.Entry();
    QString pdfFile;
    // An unknown printer is treated like a PDF printer and needs a file.
    if (entry == nullptr || entry->Pdf) {
        const std::optional<QString> file = AskPdfFile();
        // When no file is chosen, nothing prints, but the views are still brought up to date.
        if (!file) {
            ShowViewsAfterPrinting();
            return;
        }
        // For a real printer, pdfFile stays empty.
        pdfFile = *file;
    }
    // What the user typed is stored, and the page given free, before the
    // pages read the file.
    if (state_.Locks().EditingLocked()) {
        ports_.ViewWindow().SaveDayCells();
        ports_.Ops().UnlockCalendar();
    }
    // The document name is worked out once, from the period, and used for every copy.
    const QString documentName = pages_.Title(period);
    for (int copy = 1; copy <= state_.Print.PrintCopies; ++copy) {
        // A PDF copy is a file of its own: "Name.pdf", "Name (2).pdf", ...
        const QString file = PdfCopyFileName(pdfFile, copy);
        const std::unique_ptr<QPrinter> job = printer_.NewJob(file, documentName);
        // Week periods and the month use separate page printers. Both take the printer's current
        // paper size and orientation.
        const PageOutcome outcome =
            IsWeekPage(period)
                ? pages_.PrintWeekPage(*job, period, printer_.PaperSize(), printer_.Orientation())
                : pages_.PrintMonthPage(*job, printer_.PaperSize(), printer_.Orientation());
        if (outcome == PageOutcome::TextsUnread)
            break; // the user has been told
        // Any other failure names the file or the printer, then stops the remaining copies.
        if (outcome != PageOutcome::Printed) {
            dialogs_.Message(QStringLiteral("Printer Error"),
                             entry == nullptr || entry->Pdf
                                 ? QStringLiteral("The file ") + QDir::toNativeSeparators(file) +
                                       QStringLiteral(" could not be written.")
                                 : QStringLiteral("The page could not be sent to the printer ") +
                                       entry->Name + QStringLiteral("."),
                             MessageStyle::Critical);
            break;
        }
    }
    // Runs after the last copy or after the first copy that failed.
    ShowViewsAfterPrinting();
}

void PrintSetup::ShowPreview() {
    // The dialog hides even when no preview window has been set.
    hide();
    if (preview_ != nullptr)
        preview_->ShowPreview();
}
