#include "store/CalendarDatabase.h"
#include "store/CalendarFiles.h"
#include "store/ProgramFolder.h"
#include "store/RecentDatabases.h"
#include "store/RowSet.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMainWindow>

namespace {

// The default calendar named in row 1 of the list, or "Unused".
QString DefaultDatabasePath(const QString& programFolder) {
    Database db;
    RowSet rows;
    if (!db.Open(QDir(programFolder).filePath(QLatin1String(ProgramFiles::kFileList))).ok() ||
        !rows.Open(db, QLatin1String(CalendarLayout::kFileListTable)).ok())
        return {};
    return rows.Field(QStringLiteral("DatabaseName")).toString();
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // Every program file is found against the folder the program starts in.
    const QString programFolder = QDir::currentPath();
    UpkeepProgramFolder(programFolder);
    EnsureDeliveredFiles(programFolder);

    QMainWindow window;
    window.setObjectName(QStringLiteral("Calendar"));
    QString caption = QStringLiteral("Plannora 2000");
    QString status = QStringLiteral("No calendar has been created yet.");
    const QString path = DefaultDatabasePath(programFolder);
    if (!path.isEmpty() && path != QLatin1String(ProgramFiles::kUnused)) {
        CalendarDatabase calendar;
        const OpenResult result = calendar.Open(path, false);
        if (result.branch == OpenBranch::Opened) {
            RowSet& setup = calendar.SetupTable();
            setup.MoveFirst();
            caption = DisplayName(path) + QStringLiteral(" - ") +
                      setup.Field(QStringLiteral("FormCaption")).toString();
            status = QStringLiteral("Calendar %1 is ready.").arg(path);
        } else {
            status = result.status.message;
        }
    }
    window.setWindowTitle(caption);
    auto* label = new QLabel(status + QStringLiteral("\nProgram folder: ") + programFolder);
    label->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(label);
    window.resize(900, 600);
    window.show();
    return app.exec();
}
