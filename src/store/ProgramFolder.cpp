#include "store/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

bool IsFile(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

bool CopyOver(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    return fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec) && !ec;
}

void Remove(const fs::path& p) {
    std::error_code ec;
    fs::remove(p, ec);
}

// Copied to Backup under the same name (an earlier copy is overwritten), then
// deleted. A file whose copy failed stays where it is, so nothing is lost;
// the next start tries again.
void MoveToBackup(const fs::path& folder, const char* name) {
    const fs::path file = folder / name;
    if (IsFile(file) && CopyOver(file, folder / "Backup" / name))
        Remove(file);
}

void EnsureFolder(const fs::path& p) {
    std::error_code ec;
    if (!fs::is_directory(p, ec))
        fs::create_directory(p, ec);
}

} // namespace

void UpkeepProgramFolder(const QString& programFolder) {
    const fs::path folder(QFile::encodeName(programFolder).toStdString());
    EnsureFolder(folder / "Backup");
    MoveToBackup(folder, "Plannora.exe");
    const fs::path oldList = folder / "CalendarDBList.mdb";
    if (IsFile(oldList)) {
        // Only once it is safe in Backup does it replace the list; it goes
        // when both copies are made, so a later start never copies it again.
        if (CopyOver(oldList, folder / "Backup" / "CalendarDBList.mdb") &&
            CopyOver(oldList, folder / "FileList.mdb"))
            Remove(oldList);
    }
    for (const char* name : {"Help2000.rtf", "Startup2000.rtf", "Upgrade Plannora 2000.url",
                             "License2000.txt", "Install2000.txt", "calendar_ex.ico"})
        MoveToBackup(folder, name);
    EnsureFolder(folder / "DBases");
    const fs::path oldBlank = folder / "Databases" / "BlankDatabase.mdb";
    if (IsFile(oldBlank)) {
        const bool kept = CopyOver(oldBlank, folder / "Backup" / "BlankDatabase.mdb");
        if (CopyOver(oldBlank, folder / "DBases" / "BlankDatabase.mdb") && kept)
            Remove(oldBlank);
    }
    for (const char* name : {"Help.rtf", "License.txt", "Startup.rtf", "St6unst.Log"})
        MoveToBackup(folder, name);
}

QString FolderWriteProblem(const QString& folder) {
    const QFileInfo info(folder);
    if (!info.exists())
        return QStringLiteral("it does not exist");
    if (!info.isDir())
        return QStringLiteral("it is not a folder");
    // Asked of the system: permission bits alone do not tell a read-only
    // file system, nor what the superuser may do.
    if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    return {};
}

QString FolderUseProblem(const QString& folder) {
    const QFileInfo info(folder);
    if (info.isDir())
        return FolderWriteProblem(folder);
    if (info.exists())
        return QStringLiteral("it is a file, not a folder");
    // Missing: the nearest part of the path that is there tells why it
    // cannot be made.
    QString there = info.absolutePath();
    while (!QFileInfo::exists(there) && !QDir(there).isRoot())
        there = QFileInfo(there).absolutePath();
    const QString shown = QDir::toNativeSeparators(there);
    if (!QFileInfo(there).isDir())
        return QStringLiteral("%1 is a file, not a folder").arg(shown);
    const QString why = FolderWriteProblem(there);
    return why.isEmpty() ? QStringLiteral("it cannot be made")
                         : QStringLiteral("it cannot be made in %1: %2").arg(shown, why);
}
