/*
 * Builds the User Setup dialog: a tab widget with a preferences tab, a calendar titles tab and a
 * tasks tab, above OK and Cancel. The preferences tab holds two password boxes with Remove check
 * boxes, a waiting time box, the default font controls with a sample, the shared option, a default
 * database path with Browse, four display options, and a right margin box with up and down
 * buttons. BuildTitlesTab fills three caller-supplied arrays with ten rows each and names them by
 * index. The color helpers read and write a box's text and background colors as desktop color
 * numbers through its palette. Only OK and Cancel are connected here; no control reads or writes
 * the settings.
 */
#include "settings/UserOptions.h"

#include "controls/DesktopColor.h"
#include "controls/FormControls.h"
#include "controls/RichTextBox.h"
#include "settings/TwipsGeometry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A masked box in the same font as the Password dialog's box.
QLineEdit* PasswordBox(const QString& name) {
    auto* box = Named(new QLineEdit, name);
    box->setEchoMode(QLineEdit::Password);
    QFont font(QStringLiteral("Times New Roman"));
    font.setPointSizeF(9.75);
    box->setFont(font);
    return box;
}

// A read-only, centered "Sample Text" box that shows a font rather than taking input.
QLineEdit* SampleBox(const QString& name) {
    auto* box = Named(new QLineEdit(QStringLiteral("Sample Text")), name);
    box->setAlignment(Qt::AlignCenter);
    box->setReadOnly(true);
    return box;
}

} // namespace

UserOptions::UserOptions(QWidget* parent) : KeyPreviewDialog(parent) {
    setObjectName(QStringLiteral("UserOptions"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("User Setup"));
    setModal(true);

    // The tabs are added in order: preferences, then calendar titles, then tasks.
    SSTab1 = Named(new QTabWidget, QStringLiteral("SSTab1"));
    SSTab1->addTab(BuildPreferencesTab(), QStringLiteral(" User Preferences"));
    // BuildTitlesTab fills the arrays it is given by pointer and names their boxes "Text1(0)",
    // "Text2(0)", "Text9(0)" and so on.
    SSTab1->addTab(BuildTitlesTab(QStringLiteral(" Menu Titles"), QStringLiteral(" Form Captions"),
                                  QStringLiteral("Calendar Font Defaults"),
                                  {&Text1, &Text2, &Text9}, {"Text1", "Text2", "Text9"}),
                   QStringLiteral("Calendar Titles"));
    SSTab1->addTab(BuildTitlesTab(QStringLiteral(" Menu Titles"), QStringLiteral(" Form Captions"),
                                  QStringLiteral("Task Font Defaults"), {&Text3, &Text4, &Text5},
                                  {"Text3", "Text4", "Text5"}),
                   QStringLiteral("Tasks"));
    // These lines must come after the two BuildTitlesTab calls, because the arrays are filled
    // there.
    Text9[0]->setToolTip(QStringLiteral("Click to set default font."));
    Text5[0]->setToolTip(QStringLiteral("Click to set default font."));

    Command1 = Named(new QPushButton(QStringLiteral("&OK")), QStringLiteral("Command1"));
    Command2 = Named(new QPushButton(QStringLiteral("&Cancel")), QStringLiteral("Command2"));
    connect(Command1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(SSTab1);
    layout->addLayout(buttons);
    // resize rather than setFixedSize, so unlike the File Search and Password dialogs this one can
    // be resized.
    resize(TwipsRect(this, 0, 0, 7680, 6075).size());
    // Called last, after every tab page has been built, so every box gets the Enter handling.
    PreviewKeys();
}

// Grid rows: 0 setup password, 1 calendar password, 2 waiting time, 3 font frame, 4 shared option,
// 5 database path, 6 to 9 display options, 10 right margin, with a stretch row below.
QWidget* UserOptions::BuildPreferencesTab() {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);

    Text13 = PasswordBox(QStringLiteral("Text13"));
    Text14 = PasswordBox(QStringLiteral("Text14"));
    Text15 = Named(new QLineEdit, QStringLiteral("Text15"));
    grid->addWidget(
        Named(new QLabel(QStringLiteral("Setup/Purge Password")), QStringLiteral("Label17")), 0, 0);
    grid->addWidget(Text13, 0, 1);
    RemoveSetupPassword =
        Named(new QCheckBox(QStringLiteral("Remove")), QStringLiteral("RemoveSetupPassword"));
    RemoveSetupPassword->setToolTip(QStringLiteral("Check to remove the Setup/Purge password."));
    grid->addWidget(RemoveSetupPassword, 0, 2);
    grid->addWidget(
        Named(new QLabel(QStringLiteral("Calendar Password")), QStringLiteral("Label18")), 1, 0);
    grid->addWidget(Text14, 1, 1);
    RemoveCalendarPassword =
        Named(new QCheckBox(QStringLiteral("Remove")), QStringLiteral("RemoveCalendarPassword"));
    RemoveCalendarPassword->setToolTip(QStringLiteral("Check to remove the calendar password."));
    grid->addWidget(RemoveCalendarPassword, 1, 2);
    // The hint appears only while the box is empty.
    Text13->setPlaceholderText(QStringLiteral("unchanged"));
    Text14->setPlaceholderText(QStringLiteral("unchanged"));
    grid->addWidget(Text15, 2, 1);
    grid->addWidget(Named(new QLabel(QStringLiteral("  Waiting Time")), QStringLiteral("Label20")),
                    2, 0);

    // The default font: name, size, its effects (shown, not edited here) and
    // a sample.
    auto* frame3 = Named(new QGroupBox, QStringLiteral("Frame3"));
    auto* fontGrid = new QGridLayout(frame3);
    Combo1 = Named(new QComboBox, QStringLiteral("Combo1"));
    // Editable, so a font the calendar names but this computer lacks is kept
    // as it is rather than replaced by the first name in the list.
    Combo1->setEditable(true);
    // With NoInsert, typed text is not added to the list.
    Combo1->setInsertPolicy(QComboBox::NoInsert);
    Combo2 = Named(new QComboBox, QStringLiteral("Combo2"));
    Combo2->setEditable(true);
    Combo2->setInsertPolicy(QComboBox::NoInsert);
    // Combo2's sizes are strings; they become numbers only when text is read, as SetupNumber reads
    // "8.25".
    Combo2->addItems({QStringLiteral("8.25"), QStringLiteral("8"), QStringLiteral("10"),
                      QStringLiteral("12"), QStringLiteral("14"), QStringLiteral("18"),
                      QStringLiteral("24")});
    fontGrid->addWidget(Named(new QLabel(QStringLiteral("Font Name")), QStringLiteral("Label6")), 0,
                        0);
    fontGrid->addWidget(Combo1, 0, 1);
    fontGrid->addWidget(Named(new QLabel(QStringLiteral("Font Size")), QStringLiteral("Label7")), 1,
                        0);
    fontGrid->addWidget(Combo2, 1, 1);
    auto* frame1 = Named(new QGroupBox(QStringLiteral("Effects")), QStringLiteral("Frame1"));
    auto* effects = new QHBoxLayout(frame1);
    Check1 = Named(new QCheckBox(QStringLiteral("Bold")), QStringLiteral("Check1"));
    Check2 = Named(new QCheckBox(QStringLiteral("Italic")), QStringLiteral("Check2"));
    Check3 = Named(new QCheckBox(QStringLiteral("Underline")), QStringLiteral("Check3"));
    Check4 = Named(new QCheckBox(QStringLiteral("Strikethru")), QStringLiteral("Check4"));
    Text6 = Named(new QLineEdit(QStringLiteral("Color")), QStringLiteral("Text6"));
    Text7 = Named(new QLineEdit, QStringLiteral("Text7"));
    for (QWidget* w : std::initializer_list<QWidget*>{Check1, Check2, Check3, Check4, Text6})
        effects->addWidget(w);
    frame1->setEnabled(false);
    // Text7 is disabled as well and is placed last in the effects row.
    Text7->setEnabled(false);
    effects->addWidget(Text7);
    fontGrid->addWidget(frame1, 2, 0, 1, 2);
    RichTextBox1 = Named(new RichTextBox, QStringLiteral("RichTextBox1"));
    RichTextBox1->setReadOnly(true); // a sample of the font, not a text to edit
    // A fixed height of 615 twips, whatever the font being shown.
    RichTextBox1->setFixedHeight(TwipsRect(this, 0, 0, 0, 615).height());
    fontGrid->addWidget(Named(new QLabel(QStringLiteral("Sample Text")), QStringLiteral("Label23")),
                        3, 0);
    fontGrid->addWidget(RichTextBox1, 3, 1);
    grid->addWidget(frame3, 3, 0, 1, 3);

    Check5 = Named(new QCheckBox(QStringLiteral("Shared or Network")), QStringLiteral("Check5"));
    grid->addWidget(Check5, 4, 0, 1, 3);
    Text8 = Named(new QLineEdit, QStringLiteral("Text8"));
    Command3 = Named(new QPushButton(QStringLiteral("Browse")), QStringLiteral("Command3"));
    auto* database = new QHBoxLayout;
    database->addWidget(Text8);
    database->addWidget(Command3);
    grid->addWidget(
        Named(new QLabel(QStringLiteral("Default Database File")), QStringLiteral("Label13")), 5,
        0);
    grid->addLayout(database, 5, 1, 1, 2);

    Check6 = Named(new QCheckBox(QStringLiteral("Show Summary Sheet")), QStringLiteral("Check6"));
    Check7 = Named(new QCheckBox(QStringLiteral("Sunday - 1st Day in Month View")),
                   QStringLiteral("Check7"));
    Check8 =
        Named(new QCheckBox(QStringLiteral("Minimize to System Tray")), QStringLiteral("Check8"));
    Check9 = Named(new QCheckBox(QStringLiteral("Only Current Data in Month View")),
                   QStringLiteral("Check9"));
    // Check9 starts checked; the other options start unchecked.
    Check9->setChecked(true);
    int row = 6;
    // The four options fill rows 6 to 9, leaving row at 10 for the right margin.
    for (QCheckBox* box : {Check6, Check7, Check8, Check9})
        grid->addWidget(box, row++, 0, 1, 3);
    Text17 = Named(new QLineEdit(QStringLiteral("100%")), QStringLiteral("Text17"));
    grid->addWidget(Named(new QLabel(QStringLiteral("Right Margin")), QStringLiteral("Label25")),
                    row, 0);
    // Read-only, so it cannot be typed into; it starts at "100%" and sits beside its down and up
    // buttons.
    Text17->setReadOnly(true);
    Text17->setAlignment(Qt::AlignRight);
    UpDown1Up = Named(new QToolButton, QStringLiteral("UpDown1Up"));
    UpDown1Up->setArrowType(Qt::UpArrow);
    UpDown1Down = Named(new QToolButton, QStringLiteral("UpDown1Down"));
    UpDown1Down->setArrowType(Qt::DownArrow);
    auto* margin = new QHBoxLayout;
    margin->addWidget(Text17);
    margin->addWidget(UpDown1Down);
    margin->addWidget(UpDown1Up);
    margin->addStretch();
    Text17->setFixedWidth(TwipsRect(this, 0, 0, 735, 0).width());
    grid->addLayout(margin, row, 1, 1, 2);
    // The stretch row below the margin keeps the rows packed at the top.
    grid->setRowStretch(row + 1, 1);
    return page;
}

// Row 0 holds the three headings, and entry i takes grid row i+1, giving rows 1 to 10 for entries
// 0 to 9.
QWidget* UserOptions::BuildTitlesTab(const QString& menuHead, const QString& captionHead,
                                     const QString& fontHead, TitleRows rows, TitleNames names) {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    grid->addWidget(new QLabel(menuHead), 0, 0);
    grid->addWidget(new QLabel(captionHead), 0, 1);
    grid->addWidget(new QLabel(fontHead), 0, 2);
    for (int i = 0; i < 10; ++i) {
        // The index suffix runs from "(0)" to "(9)".
        const QString index = QStringLiteral("(%1)").arg(i);
        (*rows.titles)[i] = Named(new QLineEdit, QLatin1String(names.title) + index);
        (*rows.captions)[i] = Named(new QLineEdit, QLatin1String(names.caption) + index);
        (*rows.samples)[i] = SampleBox(QLatin1String(names.sample) + index);
        grid->addWidget((*rows.titles)[i], i + 1, 0);
        grid->addWidget((*rows.captions)[i], i + 1, 1);
        grid->addWidget((*rows.samples)[i], i + 1, 2);
    }
    // Row 11, just below the last entry, takes up the extra height.
    grid->setRowStretch(11, 1);
    return page;
}

// Sets the Text role, so the typed text takes the color given as a desktop color number.
void UserOptions::SetTextColor(QLineEdit* box, qint32 color) {
    QPalette palette = box->palette();
    palette.setColor(QPalette::Text, DesktopColor::toQColor(color));
    box->setPalette(palette);
}

// Reads the Text role back as a desktop color number.
qint32 UserOptions::TextColor(const QLineEdit* box) {
    return DesktopColor::fromQColor(box->palette().color(QPalette::Text));
}

// The Base role is the box's background.
void UserOptions::SetBackColor(QLineEdit* box, qint32 color) {
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, DesktopColor::toQColor(color));
    box->setPalette(palette);
}

// Reads the Base role back as a desktop color number.
qint32 UserOptions::BackColor(const QLineEdit* box) {
    return DesktopColor::fromQColor(box->palette().color(QPalette::Base));
}
