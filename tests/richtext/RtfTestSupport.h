#pragma once

#include "richtext/RtfReader.h"

#include <QTextCursor>
#include <QTextDocument>

#include <ostream>

// Small helpers shared by the richtext tests.
inline QString readPlain(const QByteArray& rtf) {
    QTextDocument doc;
    RtfReader::read(rtf, doc);
    return doc.toPlainText();
}

// The format of the character at `pos` (0-based, in document positions).
inline QTextCharFormat formatAt(const QTextDocument& doc, int pos) {
    QTextCursor c(const_cast<QTextDocument*>(&doc));
    c.setPosition(pos + 1);
    return c.charFormat();
}

// The position of the first occurrence of `text`, for readable assertions.
inline int find(const QTextDocument& doc, const QString& text) {
    return static_cast<int>(doc.toPlainText().indexOf(text));
}

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QByteArray& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
