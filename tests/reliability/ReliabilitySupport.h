#pragma once

// What the two reliability tests share: starting the worker program, and
// looking at a calendar file after the fact.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>

namespace Reliability {

// The worker program, started with `arguments` on the offscreen platform;
// `environment` ("NAME=value") is added to its environment (a secret such as
// a password file's path goes there, never on the command line).
std::unique_ptr<QProcess> StartWorker(const QStringList& arguments,
                                      const QStringList& environment = {});
// Runs the worker to its end; its exit code (-1 when it did not end in time).
int RunWorker(const QStringList& arguments, QByteArray* output = nullptr, int timeoutMs = 600000);

// "ok" or what SQLite's integrity check says about the file. The check opens
// the file for writing, so that a journal left by a killed writer is rolled
// back first, as any program opening the file would.
QString IntegrityCheck(const QString& path);
// Every row of a page as "FDATE|TEXTONE", in table order.
QStringList PageRows(const QString& path, int slot);
QByteArray FileHash(const QString& path);

// Figures summed over workers: "count <name> <n>" lines add up, "max <name>
// <n>" lines keep the largest.
struct Figures {
    std::map<QString, qint64> counts;
    std::map<QString, qint64> maxima;
    void Add(const QString& resultText);
    QString Text() const;
};

} // namespace Reliability
