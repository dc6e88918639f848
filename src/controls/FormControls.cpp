/*
 * Each helper creates a widget under its parent, names it through Named and returns it. Geometry
 * is given in twips and turned into pixels with the widget's own logical DPI. A spinner is a named
 * plain widget holding two unnamed tool buttons, which the Spinner form of SetTwipsGeometry splits
 * into halves once the box has its size.
 */
#include "controls/FormControls.h"

#include "controls/Twips.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

// Horizontal values use the horizontal DPI and vertical values the vertical DPI, so proportions
// hold on a screen whose two DPIs differ.
void SetTwipsGeometry(QWidget* widget, int left, int top, int width, int height) {
    const qreal dpiX = widget->logicalDpiX();
    const qreal dpiY = widget->logicalDpiY();
    widget->setGeometry(Twips::toPixels(left, dpiX), Twips::toPixels(top, dpiY),
                        Twips::toPixels(width, dpiX), Twips::toPixels(height, dpiY));
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text) {
    return Named(new QLabel(text, parent), name);
}

QCheckBox* MakeCheck(QWidget* parent, const char* name, const QString& text) {
    return Named(new QCheckBox(text, parent), name);
}

QLineEdit* MakeBox(QWidget* parent, const char* name, const QString& text) {
    return Named(new QLineEdit(text, parent), name);
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption) {
    QPushButton* button = Named(new QPushButton(caption, parent), name);
    button->setAutoDefault(false);
    return button;
}

QLineEdit* MakeDateBox(QWidget* parent, const char* name) {
    QLineEdit* box = MakeBox(parent, name);
    box->setAlignment(Qt::AlignCenter);
    box->setReadOnly(true);
    QFont font = box->font();
    // A fixed 9.75 points whatever the parent's size; the family stays the box's own.
    font.setPointSizeF(9.75);
    box->setFont(font);
    return box;
}

Spinner MakeSpinner(QWidget* parent, const char* name) {
    Spinner spinner;
    // Only the box takes the name; the arrows are found as its children.
    spinner.Box = Named(new QWidget(parent), name);
    spinner.Up = new QToolButton(spinner.Box);
    spinner.Up->setArrowType(Qt::UpArrow);
    spinner.Up->setFocusPolicy(Qt::NoFocus);
    spinner.Down = new QToolButton(spinner.Box);
    spinner.Down->setArrowType(Qt::DownArrow);
    spinner.Down->setFocusPolicy(Qt::NoFocus);
    return spinner;
}

void SetTwipsGeometry(const Spinner& spinner, int left, int top, int width, int height) {
    SetTwipsGeometry(spinner.Box, left, top, width, height);
    // The down arrow takes what remains, so an odd height is covered fully: a box 21 px high gives
    // 10 px up and 11 px down.
    const int half = spinner.Box->height() / 2;
    spinner.Up->setGeometry(0, 0, spinner.Box->width(), half);
    spinner.Down->setGeometry(0, half, spinner.Box->width(), spinner.Box->height() - half);
}

QLabel* MakeSpinnerLabel(QWidget* parent, const char* name, const QString& letter) {
    QLabel* label = MakeLabel(parent, name, letter);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    return label;
}
