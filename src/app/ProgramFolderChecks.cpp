// The start's checks of the program folder and its list of calendars, and
// what the user is told when one fails. (The rest of Program is in
// Program.cpp.)
#include "app/Program.h"

#include "state/Dialogs.h"
#include "state/StateOperations.h"
#include "store/CalendarFiles.h"
#include "store/FileList.h"
#include "store/ProgramFolder.h"

#include <QDir>
#include <QFileInfo>

bool Program::ReportProgramFolderNotWritable(const EngineStatus& status) {
    // Without its list of calendars the program cannot start at all; a
    // missing ToDo list or template is said, and the program goes on.
    const QString folder = QDir::toNativeSeparators(state_.Files.ProgramFolder);
    QString why = FolderWriteProblem(state_.Files.ProgramFolder);
    if (why.isEmpty())
        why = FolderWriteProblem(DatabasesFolder(state_));
    if (why.isEmpty())
        why = status.message;
    const bool canGoOn = QFileInfo::exists(FileListPath(state_));
    dialogs_.Message(
        QStringLiteral("Program Folder Error"),
        QStringLiteral("The program folder ") + folder + QStringLiteral(" cannot be written: ") +
            why +
            QStringLiteral(". Plannora 2000 keeps its list of calendars (FileList.mdb), its ToDo "
                           "list (ToDo.mdb) and the template of new calendars "
                           "(DBases/BlankDB.mdb) there, and cannot make the ones that are "
                           "missing. Please make the folder writable, or start the program with "
                           "another folder (PN2000 --folder FOLDER).") +
            (canGoOn ? QString() : QStringLiteral(" This program will now terminate.")),
        MessageStyle::Critical);
    if (!canGoOn)
        EndProgram();
    return canGoOn;
}

void Program::ReportProgramFolderUnusable(const QString& why) {
    dialogs_.Message(
        QStringLiteral("Program Folder Error"),
        QStringLiteral("The program folder ") +
            QDir::toNativeSeparators(state_.Files.ProgramFolder) +
            QStringLiteral(" cannot be used: ") + why +
            QStringLiteral(". Plannora 2000 keeps its list of calendars, its ToDo list and the "
                           "template of new calendars there. Please start the program with "
                           "another folder (PN2000 --folder FOLDER). This program will now "
                           "terminate."),
        MessageStyle::Critical);
    EndProgram();
}

bool Program::CheckCalendarList() {
    // Every start reads its calendars from the list; one that cannot be read
    // would send the user looking for a calendar without a name.
    const QString list = FileListPath(state_);
    std::vector<DBListRow> rows;
    const QFileInfo info(list);
    EngineStatus read;
    if (info.exists() && !info.isFile())
        read = EngineStatus::Fail(EngineError::Other, QStringLiteral("it is a folder, not a file"));
    else
        read = ReadDBList(list, rows);
    if (read.ok() || read.code == EngineError::RowBusy)
        return true;
    dialogs_.Message(
        QStringLiteral("Program Folder Error"),
        QStringLiteral("The list of calendars ") + QDir::toNativeSeparators(list) +
            QStringLiteral(" cannot be read: ") + read.message +
            QStringLiteral(". Please move it out of the way (the program makes a new one, "
                           "and the calendars can be opened again from the File menu), or start "
                           "the program with another folder (PN2000 --folder FOLDER). This "
                           "program will now terminate."),
        MessageStyle::Critical);
    EndProgram();
    return false;
}
