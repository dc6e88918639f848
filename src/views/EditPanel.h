#pragma once

#include "views/ViewPanel.h"

#include <QDate>
#include <QString>

struct AppState;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class RichTextBox;

// The edit panel at the left of the Day, Month and Year pages: a date label,
// a hidden box with the key of the day shown, the day's text and a "Save
// Changes" button. The three panels always show the same day.
class EditPanel {
public:
    // `prefix` names the controls ("Month": MonthEditDateBox, MonthEditFile,
    // MonthEditTextBox); `buttonName` is the button's (SSCommand1..3).
    EditPanel(AppState& state, QWidget* parent, const QString& prefix, const QString& buttonName);

    // Colours, then Place.
    void LayOut(const ViewGeometry& geometry);
    // Date box, text box and button at their places on the panel, and the
    // text box's right margin; nothing else changes (a resize runs it again).
    void Place(const ViewGeometry& geometry);
    // Label and key of `date`; the text stays for the look-up.
    void ShowDate(const QDate& date);
    const QDate& Date() const { return date_; }
    DayCellRef Cell() const { return {TextBox, date_}; }

    QLabel* DateBox = nullptr;
    QLineEdit* File = nullptr; // hidden; the DateKey of the day shown
    RichTextBox* TextBox = nullptr;
    QPushButton* Button = nullptr;

private:
    AppState& state_;
    QDate date_;
};
