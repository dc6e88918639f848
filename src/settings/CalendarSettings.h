#pragma once

#include "state/Ports.h"

#include <QObject>
#include <QPointer>

struct AppState;
struct CalendarFont;
struct CalendarSetupValue;
class Dialogs;
class QLineEdit;
class QWidget;
class UserOptions;
class UserSetup;

// The settings of the open calendar put to work (captions, fonts, options,
// the page tabs and the Select Calendar and Task menus, the calendar
// password), and the User Setup dialog that shows and edits them.
class CalendarSettings : public QObject, public SettingsPort {
    Q_OBJECT
public:
    // User Setup is created here, once, hidden, as a dialog of
    // `dialogParent`.
    CalendarSettings(AppState& state, Dialogs& dialogs, Ports& ports,
                     QWidget* dialogParent = nullptr);
    ~CalendarSettings() override;

    void ApplyCalendarSettings() override;
    void ApplyOpenedCalendarSettings() override;
    // User Setup, shown modally with the sample and the first tab as they
    // start.
    void ShowUserSetup() override;
    void ShowProgramSettings() override;
    QString DefaultDatabaseBox() const override;
    void SetDefaultDatabaseBox(const QString& path) override;
    bool ShowSummarySheet() const override;

    UserOptions* Options() const;
    UserSetup* Setup() const { return userSetup_; }

private:
    // `calendarOpened`: a calendar has just been opened, so the view returns
    // to the start view's values; otherwise the view on show is kept.
    void Apply(bool calendarOpened);
    // Asks for the calendar password until it is given; false when the
    // program has been ended after a second wrong one.
    bool CheckCalendarPassword();
    // The steps of Apply: the rows are read into a settings value, which
    // goes into the state (CalendarSetupValue.h) and is then shown in the
    // windows: the page tabs, the menus and User Setup's boxes.
    CalendarSetupValue ReadSetup() const;
    void ClearPageTabs(bool calendarOpened);
    void ShowSetup(const CalendarSetupValue& setup, bool calendarOpened);
    void ShowUnlockedSetup(const CalendarSetupValue& setup, bool calendarOpened);
    void ShowFontSample(QLineEdit* sample, const CalendarFont& font) const;
    void ShowDefaultFontSample();

    AppState& state_;
    Dialogs& dialogs_;
    Ports& ports_;
    QPointer<UserOptions> userOptions_;
    UserSetup* userSetup_ = nullptr; // a child of the dialog
};
