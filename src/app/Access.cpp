#include "app/Access.h"

#include "controls/Twips.h"
#include "state/AppState.h"
#include "state/Dialogs.h"
#include "state/LockSession.h"
#include "state/Ports.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLocale>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// A number as the labels write it: one blank before a number that is not
// negative, the minus sign before one that is.
QString NumberText(double value) {
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    const QString text = locale.toString(value, 'g', 12);
    return value < 0 ? text : QStringLiteral(" ") + text;
}

void PlaceTwips(QWidget* widget, int left, int top, int width, int height) {
    const qreal dpiX = widget->logicalDpiX();
    const qreal dpiY = widget->logicalDpiY();
    widget->setGeometry(Twips::toPixels(left, dpiX), Twips::toPixels(top, dpiY),
                        Twips::toPixels(width, dpiX), Twips::toPixels(height, dpiY));
}

} // namespace

Access::Access(AppState& state, Dialogs& dialogs, Ports& ports, TakeRow takeRow, QWidget* parent)
    : QDialog(parent), state_(state), dialogs_(dialogs), ports_(ports),
      takeRow_(std::move(takeRow)), beep_([] { QApplication::beep(); }) {
    setObjectName(QStringLiteral("Access"));
    setWindowTitle(QStringLiteral("Waiting for Access"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // Modal to the program's window: everything of this program waits (a
    // second program in the same process, as in the tests, does not).
    setWindowModality(Qt::WindowModal);
    setFixedSize(Twips::toPixels(3930, logicalDpiX()), Twips::toPixels(1410, logicalDpiY()));

    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(9.75);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);
    Label1->setFont(font);
    PlaceTwips(Label1, 480, 120, 3015, 615);
    Label4 = new QLabel(this);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setAlignment(Qt::AlignCenter);
    Label4->setFont(font);
    PlaceTwips(Label4, 120, 840, 3735, 255);
    // The sizes are made for the font the dialog names; a wider font put in
    // its place widens the dialog, so that the countdown is never cut off.
    const int needed = QFontMetrics(font).horizontalAdvance(
                           QStringLiteral("Continue checking for  9999 more seconds.")) +
                       Label4->x();
    if (const int extra = needed - Label4->width(); extra > 0) {
        setFixedSize(width() + extra, height());
        Label4->resize(Label4->width() + extra, Label4->height());
        Label1->move(Label1->x() + extra / 2, Label1->y());
    }

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, [this] { Tick(); });
}

void Access::SetTickInterval(int milliseconds) {
    Timer1->setInterval(std::max(1, milliseconds));
}

void Access::SetBeep(std::function<void()> beep) {
    if (beep)
        beep_ = std::move(beep);
}

bool Access::Wait() {
    taken_ = false;
    exec();
    Timer1->stop();
    return taken_;
}

void Access::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    state_.Locks().BeginWait();
    Timer1->start();
}

void Access::reject() {
    Timer1->stop();
    QDialog::reject();
}

void Access::ShowTexts() {
    const LockSession& locks = state_.Locks();
    Label4->setText(QStringLiteral("Continue checking for ") +
                    NumberText(std::max(0.0, locks.WaitLimit() - locks.WaitElapsed())) +
                    QStringLiteral(" more seconds."));
    // The age is counted 30 seconds ahead; a lock time in the future (two
    // computers whose clocks differ) gives a negative age.
    const qint64 age = locks.LockHeldSince().secsTo(state_.Now()) + 30;
    qint64 minutes = 0;
    qint64 seconds = age;
    if (age >= 61) {
        minutes = age / 60;
        seconds = age - 60 * minutes;
    }
    Label1->setText(
        QStringLiteral("This calendar has been locked for ") +
        NumberText(static_cast<double>(minutes)) +
        (minutes == 1 ? QStringLiteral(" minute and") : QStringLiteral(" minutes and")) +
        NumberText(static_cast<double>(seconds)) + QStringLiteral(" seconds."));
    // The label has no room for more: a holder on another computer is named
    // where the pointer rests.
    const QString place = locks.LockHeldOn().trimmed();
    Label1->setToolTip(place.isEmpty() ? QString() : QStringLiteral("Held ") + place);
}

void Access::Tick() {
    const WaitStep step = state_.Locks().WaitTick(takeRow_);
    ShowTexts();
    if (step == WaitStep::TimeUp)
        GiveUp();
    else if (step == WaitStep::Taken)
        Proceed();
    emit Ticked();
}

void Access::Proceed() {
    Timer1->stop();
    taken_ = true;
    done(QDialog::Accepted);
    beep_();
    dialogs_.Message(QStringLiteral("Database Locking Message"),
                     QStringLiteral("Database is unlocked. You may proceed."),
                     MessageStyle::Information);
    // Where the user wanted to type; the database row has no such place.
    if (AppState::IsPageSlot(state_.Edit.CurrentSlot))
        ports_.ViewWindow().ShowWaitEnded(true);
}

void Access::GiveUp() {
    Timer1->stop();
    done(QDialog::Rejected);
    ports_.ViewWindow().FocusCurrentDate();
    beep_();
    dialogs_.Message(QStringLiteral("Datbase Locking Message"),
                     QStringLiteral("Database is still locked. Please try later."),
                     MessageStyle::Information);
    ports_.ViewWindow().ShowWaitEnded(false);
}
