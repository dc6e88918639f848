#pragma once

#include "state/Dialogs.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>

// Dialogs for tests: each dialog the program opens must be the next one the
// test expected (kind, caption and text); it gets the scripted answer. An
// unexpected dialog, or a different caption or text, fails the test, and so
// does an expected one that never came (checked by Verify and on
// destruction).
//
//   ScriptedDialogs dialogs;
//   dialogs.ExpectMessage("User ID"...);
class ScriptedDialogs : public Dialogs {
public:
    enum class Kind {
        Message,
        Input,
        OpenFile,
        SaveFile,
        Font,
        Color,
        Password,
        FileSearch,
        ServerCalendar
    };

    struct Expectation {
        Kind kind = Kind::Message;
        QString caption;
        // Exact text, unless textContains is set (then a part of it).
        std::optional<QString> text;
        bool textContains = false;
        std::optional<int> style;
        // Answers: the message answer, or the text/path typed or chosen
        // (nullopt: Cancel).
        int answer = DialogAnswer::Ok;
        std::optional<QString> textAnswer;
        std::optional<CalendarFont> fontAnswer;
        std::optional<qint32> colorAnswer;
        std::optional<ServerCalendarChoice> serverAnswer;
        // Runs when the dialog is shown, before it answers (to look at the
        // program while it waits, as a user would).
        std::function<void()> whileShown;
    };

    ScriptedDialogs() = default;
    ~ScriptedDialogs() override;

    Expectation& ExpectMessage(const QString& caption, const QString& text, int style, int answer);
    // The message's text need only contain `part`.
    Expectation& ExpectMessageContaining(const QString& caption, const QString& part, int answer);
    Expectation& ExpectInput(const QString& caption, const QString& prompt, const QString& answer);
    Expectation& ExpectOpenFile(const QString& title, std::optional<QString> path);
    Expectation& ExpectSaveFile(const QString& title, std::optional<QString> path);
    Expectation& ExpectFont(std::optional<CalendarFont> choice);
    Expectation& ExpectColor(std::optional<qint32> color);
    Expectation& ExpectPassword(const QString& caption, const QString& typed);
    Expectation& ExpectFileSearch(const QString& caption, const QString& path);
    // The server calendar dialog; nothing: Cancel.
    Expectation& ExpectServerCalendar(const QString& caption,
                                      std::optional<ServerCalendarChoice> choice);

    // Fails the test when expected dialogs are still waiting.
    void Verify();
    bool Done() const { return expected_.empty(); }
    // Everything shown so far, "Kind: caption | text", for messages in tests.
    const QStringList& Log() const { return log_; }

    // What the last request of each kind was given (file dialog folders,
    // the font a dialog started from, the proposed input).
    FileDialogRequest LastFileRequest;
    CalendarFont LastFontStart;
    bool LastFontWithColor = false;
    QString LastInputProposed;
    // As the Password dialog starts.
    QString LastPasswordLabel = QStringLiteral("Please enter your password.");
    QString LastFileSearchPath;

    int Message(const QString& caption, const QString& text, int style) override;
    QString Input(const QString& caption, const QString& prompt, const QString& proposed) override;
    std::optional<QString> OpenFile(const FileDialogRequest& request) override;
    std::optional<QString> SaveFile(const FileDialogRequest& request) override;
    std::optional<CalendarFont> Font(const CalendarFont& start, bool withColor) override;
    std::optional<qint32> Color(qint32 start) override;
    QString Password(const QString& caption, const QString& label) override;
    std::optional<ServerCalendarChoice> ServerCalendar(const QString& caption,
                                                       const ServerCalendarChoice& start,
                                                       bool withFile) override;
    // What the server calendar dialog last started from.
    ServerCalendarChoice LastServerStart;
    void SetPasswordLabel(const QString& label) override { LastPasswordLabel = label; }
    QString FileSearch(const QString& caption, const QString& message,
                       const QString& path) override;

private:
    // The next expectation if it matches, else a failure and nothing.
    std::optional<Expectation> Take(Kind kind, const QString& caption, const QString& text,
                                    std::optional<int> style);
    Expectation& Push(Expectation e);

    std::deque<Expectation> expected_;
    QStringList log_;
};
