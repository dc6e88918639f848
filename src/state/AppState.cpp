#include "state/AppState.h"

#include "state/LockSession.h"

#include <QFileInfo>

AppState::AppState() : locks_(std::make_unique<LockSession>(*this)) {}

AppState::~AppState() = default;

bool AppState::FileSystemService::FileExists(const QString& path) const {
    const QFileInfo info(path);
    return info.exists() && info.isFile();
}

bool AppState::FileSystemService::FolderExists(const QString& path) const {
    return QFileInfo(path).isDir();
}
