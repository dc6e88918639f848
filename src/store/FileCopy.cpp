/*
 * Streams one file into a QSaveFile at the destination in blocks, and sorts failures into the
 * store's codes: FileNotFound for a missing source, InvalidPath for a missing destination folder,
 * and Other for any other read, write or commit error.
 */
#include "store/FileCopy.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

EngineStatus CopyFileReplacing(const QString& from, const QString& to) {
    QFile source(from);
    // FileNotFound is used only for a source that is absent; a source that exists but will not
    // open is Other.
    if (!source.open(QIODevice::ReadOnly))
        return EngineStatus::Fail(
            QFileInfo::exists(from) ? EngineError::Other : EngineError::FileNotFound,
            QStringLiteral("Cannot read %1: %2").arg(from, source.errorString()));
    if (!QFileInfo(QFileInfo(to).absolutePath()).isDir())
        return EngineStatus::Fail(EngineError::InvalidPath,
                                  QStringLiteral("The folder of %1 does not exist.").arg(to));
    // QSaveFile writes a temporary file in the target's folder and renames it
    // over the target on commit; on any failure the temporary file goes.
    QSaveFile target(to);
    if (!target.open(QIODevice::WriteOnly))
        return EngineStatus::Fail(
            EngineError::Other,
            QStringLiteral("Cannot write %1: %2").arg(to, target.errorString()));
    QByteArray block;
    // Each block is up to 1 << 16 = 65536 bytes; the loop stops early on a read error or a short
    // write.
    while (!source.atEnd()) {
        block = source.read(1 << 16);
        if (block.isEmpty() && source.error() != QFileDevice::NoError)
            break;
        if (target.write(block) != block.size())
            break;
    }
    // Either early stop leaves an error or unread bytes behind, so the partial copy is dropped.
    if (source.error() != QFileDevice::NoError || !source.atEnd()) {
        target.cancelWriting(); // the temporary file goes with `target`
        return EngineStatus::Fail(
            EngineError::Other,
            QStringLiteral("Cannot read %1: %2").arg(from, source.errorString()));
    }
    if (!target.commit())
        return EngineStatus::Fail(
            EngineError::Other,
            QStringLiteral("Cannot write %1: %2").arg(to, target.errorString()));
    return EngineStatus::Ok();
}
