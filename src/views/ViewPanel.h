#pragma once

#include <QDate>
#include <QFrame>

#include <vector>

struct AppState;
class RichTextBox;

// Sizes the start layout hands to every page, in twips: the tab control
// SSTab1, the height of its row of page tabs, and the panel SSPanel1(i)
// that each page fills (its controls are placed relative to the panel).
struct ViewGeometry {
    int tabWidth = 0;
    int tabHeight = 0;
    int tabRowHeight = 0;
    int panelWidth = 0;
    int panelHeight = 0;
    // The width of the edit panels at the left of the Day, Month and Year
    // pages (they are equally wide), and the right margin of every day box.
    int editWidth = 0;
    int textRightMargin = 0;
};

// A box that shows one day's text of the current calendar page. The date is
// the truth: the key the text is stored under is made from it.
struct DayCellRef {
    RichTextBox* box = nullptr;
    QDate date;
};

// One view page of SSTab1: the panel SSPanel1(i) with its controls. The view
// window fills every page the same way: first the dates, labels and colours,
// then the texts of all pages in one batch of look-ups.
class ViewPanel : public QFrame {
    Q_OBJECT
public:
    ViewPanel(AppState& state, int index, QWidget* parent);

    // Places the page's controls and gives them their colours; run once by
    // the start layout.
    virtual void LayOut(const ViewGeometry& geometry) = 0;
    // Places the controls again for a new size of the window, by the same
    // rules: only places and sizes change, never colours, texts, what is on
    // show or which arrangement (one or two weeks, five or seven days).
    virtual void PlaceControls(const ViewGeometry& geometry) = 0;
    // Dates, labels and colours for AppState.ShownDate; boxes whose text
    // will be looked up are emptied.
    virtual void FillDates() = 0;
    // The boxes that take the current page's text of their date; empty
    // when there is no row.
    virtual std::vector<DayCellRef> TextCells() const = 0;
    // Marks again the days that hold a text in the page's calendars (the
    // year view and the Day page's month calendar), after the texts changed.
    virtual void ShowNoteMarks() {}

protected:
    AppState& state_;
};
