/*
 * Builds the program state with its own lock session, which reads back from this state, and a view
 * session; file and folder checks go through QFileInfo.
 */
#include "state/AppState.h"

#include "state/LockSession.h"
#include "state/ViewSession.h"

#include <QFileInfo>

AppState::AppState()
    : locks_(std::make_unique<LockSession>(*this)), view_(std::make_unique<ViewSession>()) {}

AppState::~AppState() = default;

bool AppState::FileSystemService::FileExists(const QString& path) const {
    // A folder at the path answers false.
    const QFileInfo info(path);
    return info.exists() && info.isFile();
}

bool AppState::FileSystemService::FolderExists(const QString& path) const {
    return QFileInfo(path).isDir();
}
