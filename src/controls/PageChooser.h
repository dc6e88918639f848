#pragma once

#include <QObject>
#include <QString>

#include <array>

class QCheckBox;
class QGroupBox;

// The ten page boxes of a form ("Check1_0" to "Check1_9") and "Select All
// Calendars" ("Check3") under them, in a frame the form owns. A page without
// a caption is not in use: its box is hidden and counts as unchecked.
class PageChooser : public QObject {
    Q_OBJECT
public:
    static constexpr std::size_t kPages = 10;

    // Adds the boxes to `frame`, after what the form has put there already.
    explicit PageChooser(QGroupBox* frame);

    // The boxes at `left` in twips, one every 360 twips from `top`.
    void PlacePages(int left, int top, int width);
    void PlaceSelectAll(int top);

    // The pages' captions: a box per page in use.
    void SetCaptions(const std::array<QString, kPages>& captions);
    void SetPagesEnabled(bool enabled);
    std::array<bool, kPages> CheckedPages() const;

    std::array<QCheckBox*, kPages> pageBoxes{};
    QCheckBox* selectAllBox = nullptr;

private:
    // Checks every page in use, or none, as "Select All Calendars" stands.
    void SelectAllClicked();
};
