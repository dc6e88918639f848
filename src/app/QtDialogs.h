#pragma once

#include "state/Dialogs.h"

#include <memory>

class FileFind;
class Password;
class QProgressDialog;

// The program's dialogs: Qt's message, input, file, font and colour dialogs,
// and the program's own Password and File Search windows (created once,
// kept hidden between showings).
class QtDialogs : public Dialogs {
public:
    // File Search's Browse starts in `programFolder`.
    explicit QtDialogs(QString programFolder);
    ~QtDialogs() override;

    int Message(const QString& caption, const QString& text, int style) override;
    QString Input(const QString& caption, const QString& prompt, const QString& proposed) override;
    std::optional<QString> OpenFile(const FileDialogRequest& request) override;
    std::optional<QString> SaveFile(const FileDialogRequest& request) override;
    std::optional<CalendarFont> Font(const CalendarFont& start, bool withColor) override;
    std::optional<qint32> Color(qint32 start) override;
    QString Password(const QString& caption, const QString& label) override;
    QString ServerPassword(const QString& caption, const QString& text) override;
    void SetPasswordLabel(const QString& label) override;
    QString FileSearch(const QString& caption, const QString& message,
                       const QString& path) override;
    std::optional<ServerCalendarChoice> ServerCalendar(const QString& caption,
                                                       const ServerCalendarChoice& start,
                                                       bool withFile) override;
    void Progress(const QString& caption, qint64 done, qint64 total) override;

private:
    std::optional<QString> AskForFile(const FileDialogRequest& request, bool save);

    QString programFolder_;
    std::unique_ptr<::Password> password_;
    std::unique_ptr<FileFind> fileFind_;
    std::unique_ptr<QProgressDialog> progress_;
};

// A file filter of the form "Name (*.ext)|*.ext|All Files (*.*)|*.*" as
// Qt's file dialog takes it: "Name (*.ext);;All Files (*.*)".
QString QtFileFilter(const QString& filter);
