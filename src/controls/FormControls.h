#pragma once

#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;

// The small pieces the forms are built from. Every control carries the name
// the form has always given it as its objectName, so a control can be found
// by that name (findChild) whatever the member holding it is called.

template <typename T> T* Named(T* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

template <typename T> T* Named(T* widget, const QString& name) {
    widget->setObjectName(name);
    return widget;
}

// Places `widget` at a position and size in twips, in pixels of its screen.
void SetTwipsGeometry(QWidget* widget, int left, int top, int width, int height);

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text);
QCheckBox* MakeCheck(QWidget* parent, const char* name, const QString& text);
QLineEdit* MakeBox(QWidget* parent, const char* name, const QString& text = {});
// A button that Enter in another control does not press.
QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption);

// A date box: centred, 9.75 point, for reading only (the spinners and a
// click change its date).
QLineEdit* MakeDateBox(QWidget* parent, const char* name);

// A spinner: an up and a down arrow in a box of their own. The arrows take
// no focus, so stepping leaves the focus where it was.
struct Spinner {
    QWidget* Box = nullptr;
    QToolButton* Up = nullptr;
    QToolButton* Down = nullptr;
};

Spinner MakeSpinner(QWidget* parent, const char* name);
// The box at a position and size in twips, the up arrow in its upper half.
void SetTwipsGeometry(const Spinner& spinner, int left, int top, int width = 240, int height = 315);
// A spinner's letter ("M", "D", "W", "Y") under it.
QLabel* MakeSpinnerLabel(QWidget* parent, const char* name, const QString& letter);
