/*
 * Helpers shared by the reliability worker and its tests. Day indices map to consecutive dates and
 * their store keys, and day texts go out as RTF built from lines and come back as their non-empty
 * plain lines. Per-call time bounds and environment settings are also derived here.
 */
#include "ReliabilityCommon.h"

#include "richtext/RtfPlainText.h"
#include "richtext/RtfWriter.h"
#include "store/BusyRetry.h"
#include "store/DateKeys.h"

#include <QTextCursor>
#include <QTextDocument>

namespace Reliability {

QDate Day(int index) {
    return QDate(2026, 3, 2).addDays(index);
}

QString DayKey(int index) {
    return MakeDateKey(Day(index));
}

QString RtfOfLines(const QStringList& lines) {
    QTextDocument doc;
    QTextCursor cursor(&doc);
    cursor.insertText(lines.join(QLatin1Char('\n')));
    return QString::fromLatin1(RtfWriter::write(doc));
}

QStringList LinesOf(const QString& rtf) {
    QStringList lines = RtfPlainText::toPlainText(rtf).split(QLatin1Char('\n'));
    lines.removeAll(QString());
    return lines;
}

std::chrono::milliseconds CallBound(int windows, std::chrono::milliseconds slack) {
    // Example: with two windows and 500 ms slack the bound is 2 × (kBusyRetryBound + 500 ms + 10
    // ms) + 500 ms.
    const auto window = kBusyRetryBound + 2 * kBusyTimeout + std::chrono::milliseconds(10);
    return windows * window + slack;
}

int EnvInt(const char* name, int fallback) {
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    // An unset, non-numeric, zero or negative value gives the fallback.
    return ok && value > 0 ? value : fallback;
}

} // namespace Reliability
