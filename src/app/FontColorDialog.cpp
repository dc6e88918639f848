#include "app/FontColorDialog.h"

#include "controls/CalendarFontFace.h"
#include "controls/DesktopColor.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QPixmap>
#include <QVBoxLayout>

#include <array>
#include <cmath>
#include <utility>

namespace {

// The basic colours of the desktop's font dialog, in its order, with their
// names (desktop colour numbers: red + 256 x green + 65536 x blue).
struct NamedColor {
    const char* name;
    qint32 color;
};
constexpr std::array<NamedColor, 16> kBasicColors = {{
    {"Black", 0x000000},
    {"Maroon", 0x000080},
    {"Green", 0x008000},
    {"Olive", 0x008080},
    {"Navy", 0x800000},
    {"Purple", 0x800080},
    {"Teal", 0x808000},
    {"Gray", 0x808080},
    {"Silver", 0xC0C0C0},
    {"Red", 0x0000FF},
    {"Lime", 0x00FF00},
    {"Yellow", 0x00FFFF},
    {"Blue", 0xFF0000},
    {"Fuchsia", 0xFF00FF},
    {"Aqua", 0xFFFF00},
    {"White", 0xFFFFFF},
}};

QIcon Swatch(qint32 color) {
    QPixmap pixmap(16, 12);
    pixmap.fill(DesktopColor::toQColor(color));
    return QIcon(pixmap);
}

bool SameSize(double a, double b) {
    return std::abs(a - b) < 0.01;
}

} // namespace

FontColorDialog::FontColorDialog(const CalendarFont& start, bool withColor, QWidget* parent)
    : QDialog(parent), start_(start) {
    setObjectName(QStringLiteral("FontColorDialog"));
    setWindowTitle(withColor ? QStringLiteral("Font and Color") : QStringLiteral("Font"));

    const QFont initial = FaceOf(start);

    FontPart = new QFontDialog(this);
    FontPart->setObjectName(QStringLiteral("FontPart"));
    FontPart->setWindowFlags(Qt::Widget);
    FontPart->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    FontPart->setCurrentFont(initial);
    shown_ = FontPart->currentFont();
    // The embedded font dialog takes Escape and Enter as a dialog of its own
    // would, and hides itself: the whole dialog answers instead (left alone,
    // only the colour box stayed on show).
    connect(FontPart, &QDialog::rejected, this, &QDialog::reject);
    connect(FontPart, &QDialog::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FontPart);
    if (withColor) {
        ColorBox = new QComboBox(this);
        ColorBox->setObjectName(QStringLiteral("ColorBox"));
        for (const NamedColor& basic : kBasicColors)
            ColorBox->addItem(Swatch(basic.color), QLatin1String(basic.name), basic.color);
        ColorBox->addItem(QStringLiteral("Other..."));
        otherIndex_ = ColorBox->count() - 1;
        ShowColor(start.Color);
        connect(ColorBox, &QComboBox::activated, this, &FontColorDialog::ColorChosen);
        auto* row = new QFormLayout;
        row->addRow(QStringLiteral("&Color:"), ColorBox);
        layout->addLayout(row);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void FontColorDialog::ShowColor(qint32 color) {
    int index = ColorBox->findData(color);
    if (index < 0) {
        // A colour of the user's own: listed before "Other...".
        ColorBox->insertItem(otherIndex_, Swatch(color), QStringLiteral("Custom"), color);
        index = otherIndex_++;
    }
    ColorBox->setCurrentIndex(index);
    lastIndex_ = index;
}

void FontColorDialog::ColorChosen(int index) {
    if (index != otherIndex_) {
        lastIndex_ = index;
        return;
    }
    const qint32 before = ColorBox->itemData(lastIndex_).toInt();
    const QColor chosen = QColorDialog::getColor(DesktopColor::toQColor(before), this);
    if (chosen.isValid())
        ShowColor(DesktopColor::fromQColor(chosen));
    else
        ColorBox->setCurrentIndex(lastIndex_);
}

CalendarFont FontColorDialog::Choice() const {
    const QFont font = FontPart->currentFont();
    CalendarFont choice = start_;
    // The family and the size the dialog put in place of the stored ones
    // stay the stored ones unless the user chose others.
    if (font.family() != shown_.family())
        choice.Name = font.family();
    if (!SameSize(font.pointSizeF(), shown_.pointSizeF()))
        choice.Size = font.pointSizeF();
    if (font.bold() != shown_.bold())
        choice.Bold = font.bold();
    if (font.italic() != shown_.italic())
        choice.Italic = font.italic();
    choice.Underline = font.underline();
    choice.Strikethru = font.strikeOut();
    if (ColorBox)
        choice.Color = ColorBox->itemData(ColorBox->currentIndex()).toInt();
    return choice;
}
