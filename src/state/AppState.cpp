#include "state/AppState.h"

#include <QFileInfo>

bool AppState::FileSystemService::FileExists(const QString& path) const {
    const QFileInfo info(path);
    return info.exists() && info.isFile();
}

bool AppState::FileSystemService::FolderExists(const QString& path) const {
    return QFileInfo(path).isDir();
}
