/*
 * Builds the page boxes and the "Select All Calendars" box in a form's frame, then places,
 * captions, enables and reads them. Toggling the select-all box runs SelectAllClicked, which
 * checks every visible page box or clears them all, then changes its own caption. Both that and
 * CheckedPages skip hidden boxes, so SetCaptions decides which pages count.
 */
#include "controls/PageChooser.h"

#include "controls/FormControls.h"
#include "controls/WindowText.h"

#include <QCheckBox>
#include <QGroupBox>

PageChooser::PageChooser(QGroupBox* frame) : QObject(frame) {
    for (std::size_t i = 0; i < pageBoxes.size(); ++i)
        pageBoxes[i] = Named(new QCheckBox(frame), QStringLiteral("Check1_%1").arg(i));
    selectAllBox = MakeCheck(frame, "Check3", QStringLiteral("Select All Calendars"));
    connect(selectAllBox, &QCheckBox::toggled, this, [this] { SelectAllClicked(); });
}

void PageChooser::PlacePages(int left, int top, int width) {
    // Box i sits at top + 360 x i and is 255 twips high, so with top 1000 box 3 is at 2080.
    for (std::size_t i = 0; i < pageBoxes.size(); ++i)
        SetTwipsGeometry(pageBoxes[i], left, top + 360 * static_cast<int>(i), width, 255);
}

void PageChooser::PlaceSelectAll(int top) {
    SetTwipsGeometry(selectAllBox, 120, top, 2415, 255);
}

void PageChooser::SetCaptions(const std::array<QString, kPages>& captions) {
    for (std::size_t i = 0; i < pageBoxes.size(); ++i) {
        pageBoxes[i]->setText(LiteralAmpersands(captions[i]));
        pageBoxes[i]->setHidden(captions[i].isEmpty());
    }
}

void PageChooser::SetPagesEnabled(bool enabled) {
    for (QCheckBox* box : pageBoxes)
        box->setEnabled(enabled);
}

std::array<bool, PageChooser::kPages> PageChooser::CheckedPages() const {
    std::array<bool, kPages> pages{};
    // A page no longer in use hides its box; a check left in it counts
    // for nothing.
    for (std::size_t i = 0; i < pageBoxes.size(); ++i)
        pages[i] = pageBoxes[i]->isChecked() && !pageBoxes[i]->isHidden();
    return pages;
}

void PageChooser::SelectAllClicked() {
    const bool all = selectAllBox->isChecked();
    // Unchecking clears every box, hidden ones included; checking leaves hidden boxes unchecked.
    for (QCheckBox* box : pageBoxes)
        box->setChecked(all && !box->isHidden());
    // The caption names what the next click will do.
    selectAllBox->setText(all ? QStringLiteral("Deselect All Calendars")
                              : QStringLiteral("Select All Calendars"));
}
