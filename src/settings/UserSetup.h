#pragma once

#include <QObject>
#include <QString>

struct AppState;
class Dialogs;
class Ports;
class QLineEdit;
class UserOptions;

// What User Setup does: its navigation, the samples and fonts, the options
// that act at once, the password boxes, Browse, OK and Cancel. The dialog's
// controls are UserOptions; this class answers their events. The handlers
// are public so that tests can run them as the events would.
//
// Passwords are kept as hashes only. The password boxes start empty and
// never show a stored password: an empty box keeps the stored one, a typed
// one (confirmed) replaces it, and "Remove" beside a box takes it away.
class UserSetup : public QObject {
    Q_OBJECT
public:
    UserSetup(AppState& state, Dialogs& dialogs, Ports& ports, UserOptions& options);

    // Shows the dialog modally over the application (the start and the File
    // menu go on; OK or Cancel finish the work).
    void Show();
    // Forgets passwords typed but not yet saved and empties both boxes
    // (whenever the settings are put into the dialog afresh).
    void ResetPasswords();

    // Navigation.
    void TabClicked(int tab);
    // Entering a caption or sample box of a page (`task` false) or task
    // without a title sends the focus to the title; true when it did.
    bool NeedsTitleFirst(bool task, int i);
    // Leaving the title box of page or task `i`.
    void LeavePageTitle(int i);
    void LeaveTaskTitle(int i);
    // A click on a font sample: the font dialog, then the colour dialog.
    void ChooseFont(bool task, int i);
    // Combo1 or Combo2 chosen: the default font sample drawn again.
    void DefaultFontChanged();
    // The right-margin spinner.
    void SpinUp();
    void SpinDown();
    // Command3, "Browse".
    void Browse();
    // The password boxes.
    void LeaveSetupPassword();
    void EnterCalendarPassword();
    void LeaveCalendarPassword();
    void RemoveCalendarPasswordClicked(bool checked);
    void RemoveSetupPasswordClicked(bool checked);

    void Ok();
    void Cancel();
    // Writes DBList and CalendarSetup from the dialog.
    void SaveUserSetup();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Connect();
    void ShowMargin();
    // Asks for the old calendar password until it is given; false when the
    // user gave an empty answer (he did not want to change it after all).
    bool CheckOldCalendarPassword();
    // The "Confirm Password" question for a new password typed into `box`;
    // the hash of the new password when the two entries match.
    QString ConfirmNewPassword(QLineEdit* box);
    void ReportNotSaved(const QString& what);
    // The waiting time and the default font size are numbers in their
    // ranges; otherwise the user is told, the box gets the focus, and false.
    bool NumbersInRange();
    bool FontSizeInRange(const QString& text);

    AppState& state_;
    Dialogs& dialogs_;
    Ports& ports_;
    UserOptions& options_;
    // Hashes of new passwords typed and confirmed, stored by OK.
    QString newSetupHash_;
    QString newCalendarHash_;
};
