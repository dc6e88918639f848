#pragma once

#include "ical/IcalImport.h"
#include "richtext/RtfReader.h"
#include "richtext/RtfWriter.h"

#include <QFile>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <ostream>

// Readable failures: QString as its text.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

// Shared by the iCalendar tests: fixed zone, locale and range, so results do
// not depend on the machine that runs them.
namespace IcalTest {

inline QTimeZone Berlin() {
    return QTimeZone("Europe/Berlin");
}

inline IcalImportOptions Options(QDate from = QDate(2025, 1, 1), QDate to = QDate(2025, 12, 31)) {
    IcalImportOptions options;
    options.from = from;
    options.to = to;
    options.zone = Berlin();
    options.locale = QLocale(QLocale::English, QLocale::UnitedKingdom); // "HH:mm"
    return options;
}

inline QByteArray DataFile(const QString& name) {
    QFile file(QStringLiteral(PN_ICAL_TEST_DATA "/") + name);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "missing test file " << name.toStdString();
        return {};
    }
    return file.readAll();
}

// LF line ends as CRLF, as most programs write them.
inline QByteArray WithCrLf(const QByteArray& text) {
    QByteArray out = text;
    out.replace("\r\n", "\n").replace("\n", "\r\n");
    return out;
}

// A day text as the day cells store it: one paragraph per line, the first
// in bold when asked.
inline QString DayRtf(const QString& plain, bool firstLineBold = false) {
    QTextDocument doc;
    doc.setDefaultFont(QFont(QStringLiteral("Arial"), 10));
    QTextCursor cursor(&doc);
    const QStringList lines = plain.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0)
            cursor.insertBlock();
        QTextCharFormat format;
        if (i == 0 && firstLineBold)
            format.setFontWeight(QFont::Bold);
        cursor.insertText(lines[i], format);
    }
    return QString::fromLatin1(RtfWriter::write(doc));
}

inline std::string Dump(const IcalImportResult& result) {
    std::string out = IcalImportSummary(result).toStdString() + "\n";
    for (const IcalImportedText& t : result.texts)
        out += t.date.toString(Qt::ISODate).toStdString() + " [" + t.instance.toStdString() + "] " +
               t.plainText.toStdString() + "\n";
    for (const IcalSkip& s : result.skipped)
        out += "skipped " + IcalSkipReasonText(s.reason).toStdString() + ": " +
               s.uid.toStdString() + " " + s.detail.toStdString() + "\n";
    return out;
}

} // namespace IcalTest
