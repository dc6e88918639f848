/*
 * Helpers that run the worker program as a child process and inspect the calendar file it leaves
 * behind. StartWorker builds the child's environment and launches it, and RunWorker waits with a
 * timeout, folding crashes and timeouts into -1. IntegrityCheck and PageRows open the file
 * directly through SQLite, while FileHash compares its raw bytes. Figures merges the "count" and
 * "max" lines that workers write into their result texts.
 */
#include "ReliabilitySupport.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcessEnvironment>

#include <sqlite3.h>

namespace Reliability {

std::unique_ptr<QProcess> StartWorker(const QStringList& arguments,
                                      const QStringList& environment) {
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Offscreen lets the worker build text documents without a display; an entry in `environment`
    // with the same name still overrides it, because those are inserted afterwards.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Each entry splits at its first '=': the name is what comes before it and the value is
    // everything after, so a value may itself contain '='.
    for (const QString& entry : environment)
        env.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
    process->setProcessEnvironment(env);
    process->setProgram(QStringLiteral(PN_RELIABILITY_WORKER));
    process->setArguments(arguments);
    process->start();
    process->waitForStarted();
    return process;
}

int RunWorker(const QStringList& arguments, QByteArray* output, int timeoutMs) {
    std::unique_ptr<QProcess> process = StartWorker(arguments);
    const bool ended = process->waitForFinished(timeoutMs);
    // Output is collected even on timeout, so a hung worker's partial log is still available;
    // stderr is appended after stdout, not interleaved with it.
    if (output)
        *output = process->readAllStandardOutput() + process->readAllStandardError();
    // A worker still running at the deadline is killed and reaped before -1 is returned.
    if (!ended) {
        process->kill();
        process->waitForFinished();
        return -1;
    }
    // A crash also gives -1, so a caller cannot tell it from a timeout by the code alone.
    return process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
}

QString IntegrityCheck(const QString& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) !=
        SQLITE_OK) {
        // sqlite3_open_v2 may hand back a handle even when it fails, and that handle must still be
        // closed.
        sqlite3_close_v2(db);
        return QStringLiteral("cannot open");
    }
    // Waits up to five seconds for another process's lock instead of failing at once with busy.
    sqlite3_busy_timeout(db, 5000);
    QStringList lines;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK) {
        int rc;
        // A sound file yields the single row "ok"; a damaged one yields one row per problem, and
        // these are joined by newlines.
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            lines << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        // A step that ends in an error appends SQLite's message as a last line, so the result is
        // then never just "ok".
        if (rc != SQLITE_DONE)
            lines << QString::fromUtf8(sqlite3_errmsg(db));
    } else {
        lines << QString::fromUtf8(sqlite3_errmsg(db));
    }
    sqlite3_finalize(st);
    sqlite3_close_v2(db);
    return lines.join(QLatin1Char('\n'));
}

QStringList PageRows(const QString& path, int slot) {
    QStringList rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        sqlite3_close_v2(db);
        return {QStringLiteral("cannot open")};
    }
    // The slot picks the table: slot 2 reads Calendar2.
    const QByteArray sql =
        QStringLiteral("SELECT FDATE, TEXTONE FROM Calendar%1 ORDER BY rowid").arg(slot).toUtf8();
    sqlite3_stmt* st = nullptr;
    // When the prepare fails, for example because the table is missing, the result is an empty
    // list, the same as a page with no rows.
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW)
            rows << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) +
                        QLatin1Char('|') +
                        QString::fromUtf8(
                            reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
    }
    sqlite3_finalize(st);
    sqlite3_close_v2(db);
    return rows;
}

QByteArray FileHash(const QString& path) {
    QFile file(path);
    // An unreadable file gives an empty result, which equals no real digest.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result().toHex();
}

void Figures::Add(const QString& resultText) {
    for (const QString& line : resultText.split(QLatin1Char('\n'))) {
        // Lines that are not exactly three space-separated words are skipped, such as the empty
        // line after a trailing newline.
        const QStringList parts = line.split(QLatin1Char(' '));
        if (parts.size() != 3)
            continue;
        // A non-numeric value counts as 0.
        const qint64 value = parts[2].toLongLong();
        // Example: "count saves 4" from one worker and "count saves 3" from another give saves 7,
        // while "max wait 120" and "max wait 90" keep 120.
        if (parts[0] == QLatin1String("count"))
            counts[parts[1]] += value;
        else if (parts[0] == QLatin1String("max"))
            maxima[parts[1]] = std::max(maxima[parts[1]], value);
    }
}

QString Figures::Text() const {
    QString text;
    // std::map keeps the names sorted, so the summary reads the same from run to run; all counts
    // come before all maxima.
    for (const auto& [name, value] : counts)
        text += QStringLiteral("  %1: %2\n").arg(name).arg(value);
    for (const auto& [name, value] : maxima)
        text += QStringLiteral("  longest %1: %2 ms\n").arg(name).arg(value);
    return text;
}

} // namespace Reliability
