#include "store/ToDoFile.h"

#include "store/CalendarFiles.h"

EngineStatus ToDoFile::Open(const QString& path) {
    EngineStatus status = db_.Open(path);
    if (status.ok() && !db_.TableExists(QLatin1String(CalendarLayout::kToDoTable))) {
        db_.Close();
        status = EngineStatus::Fail(EngineError::Other,
                                    QStringLiteral("'%1' holds no ToDo list.").arg(path));
    }
    return status;
}

void ToDoFile::Close() {
    db_.Close();
}
