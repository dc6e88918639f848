#pragma once

#include "controls/CalendarFont.h"

#include <QString>

#include <optional>

// Answers of a message box, as the program has always compared them.
namespace DialogAnswer {
inline constexpr int Ok = 1;
inline constexpr int Cancel = 2;
inline constexpr int Yes = 6;
inline constexpr int No = 7;
} // namespace DialogAnswer

// Message box styles: icon + buttons (+ 256 when the second button is the
// default). The program uses exactly these.
namespace MessageStyle {
inline constexpr int Critical = 16;         // critical icon, OK
inline constexpr int CriticalOkCancel = 17; // critical icon, OK and Cancel
inline constexpr int CriticalYesNo = 20;    // critical icon, Yes and No
inline constexpr int Information = 64;      // information icon, OK
inline constexpr int InformationOkCancel = 65;
inline constexpr int CriticalYesNoDefaultNo = 276;
inline constexpr int QuestionYesNoDefaultNo = 292;
} // namespace MessageStyle

// What a file dialog starts from. The filter is in the "Name (*.ext)|*.ext|..."
// form the program's dialogs have always been given.
struct FileDialogRequest {
    QString Title;
    QString Folder;
    QString FileName;
    QString Filter = QStringLiteral("Microsoft Database Files (*.mdb)|*.mdb|All Files (*.*)|*.*");
    QString DefaultExtension = QStringLiteral(".mdb");
};

// A calendar on a server as the user names it: the server's address and the
// calendar's name there.
struct ServerCalendarChoice {
    QString address;
    QString name;
    // Copy Calendar to Server: the calendar file to copy.
    QString file;
};

// Every modal question of the program goes through here: the program gives
// it Qt's dialogs, tests a script that checks each caption and text and gives
// the scripted answer. Nothing else in the program opens a modal dialog of
// its own accord.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // A message box; returns DialogAnswer::Ok, Cancel, Yes or No.
    virtual int Message(const QString& caption, const QString& text, int style) = 0;
    // An input box; Cancel answers an empty text, as it always has.
    virtual QString Input(const QString& caption, const QString& prompt,
                          const QString& proposed = {}) = 0;
    // File dialogs; nothing when the user cancels.
    virtual std::optional<QString> OpenFile(const FileDialogRequest& request) = 0;
    virtual std::optional<QString> SaveFile(const FileDialogRequest& request) = 0;
    // The font dialog (underline and strikethrough among its effects, and
    // the colour when `withColor`: the Edit menu's Font/Color; User Setup
    // asks the colour in a dialog of its own) and the colour dialog; nothing
    // on Cancel. A font left as it was comes back as `start` had it, even
    // when it is not installed and the dialog showed another in its place.
    virtual std::optional<CalendarFont> Font(const CalendarFont& start, bool withColor) = 0;
    virtual std::optional<qint32> Color(qint32 start) = 0;
    // The Password dialog: `caption` always, `label` when not empty (the
    // label otherwise keeps the last text it was given). Returns what was
    // typed, possibly empty.
    virtual QString Password(const QString& caption, const QString& label = {}) = 0;
    // A server's password: `text` says which server and why it is asked
    // (the refusal of the last one typed, too); OK and Cancel. Returns what
    // was typed, empty on Cancel. Dialog sets without one of their own ask
    // through the Password dialog.
    virtual QString ServerPassword(const QString& caption, const QString& text) {
        return Password(caption, text);
    }
    // Gives the Password dialog's label a new text without showing it (the
    // next caller that gives no label of its own shows this one).
    virtual void SetPasswordLabel(const QString& label) = 0;
    // The File Search dialog for a calendar that cannot be found: returns
    // the path in its box when the user presses OK (it has no other way out).
    virtual QString FileSearch(const QString& caption, const QString& message,
                               const QString& path) = 0;
    // The server calendar dialog (Open Server Calendar, Copy Calendar to
    // Server with `withFile`): starts from `start`; nothing on Cancel. Only
    // the program's windows ask it, so other dialog sets need not answer.
    virtual std::optional<ServerCalendarChoice>
    ServerCalendar(const QString& /*caption*/, const ServerCalendarChoice& /*start*/,
                   bool /*withFile*/) {
        return std::nullopt;
    }
    // A long command's progress (`done` of `total`; done == total ends it).
    virtual void Progress(const QString& /*caption*/, qint64 /*done*/, qint64 /*total*/) {}
};
