/*
 * Checks a calendar file path before it is written: SameFile compares two paths through the file
 * system rather than as text, RefusedAsTemplate tells the user and refuses any path that could be
 * the blank template, and MayReplace asks before an existing file is overwritten.
 */
#include "app/CalendarTarget.h"

#include "state/AppState.h"
#include "state/Dialogs.h"
#include "state/StateOperations.h"

#include <filesystem>
#include <system_error>

bool SameFile(const QString& a, const QString& b) {
    if (a.isEmpty() || b.isEmpty())
        return false;
    // Any file-system error, such as a path that does not exist, yields false rather than an
    // exception.
    std::error_code error;
    const bool same = std::filesystem::equivalent(std::filesystem::path(a.toStdString()),
                                                  std::filesystem::path(b.toStdString()), error);
    return !error && same;
}

bool RefusedAsTemplate(const AppState& state, Dialogs& dialogs, const QString& path) {
    // The name test is case-sensitive and needs no file; the SameFile test catches the template
    // under another spelling.
    if (!path.endsWith(QLatin1String("BlankDB.mdb")) && !SameFile(path, BlankTemplatePath(state)))
        return false;
    dialogs.Message(QStringLiteral("Illegal File Name"),
                    QStringLiteral("The file named ") + path +
                        QStringLiteral(" is your master blank database. You must use a different "
                                       "name."),
                    MessageStyle::Information);
    return true;
}

bool MayReplace(const AppState& state, Dialogs& dialogs, const QString& path) {
    // Short-circuit: when no file exists at `path` no dialog is shown and the answer is true.
    return !state.Files.FileSystem.FileExists(path) ||
           dialogs.Message(QStringLiteral("Data Loss Warning"),
                           QStringLiteral("A file named ") + path +
                               QStringLiteral(" already exists. Creating a new file with the same "
                                              "name will erase the data in the existing file. Do "
                                              "you wish to continue?"),
                           MessageStyle::CriticalYesNo) == DialogAnswer::Yes;
}
