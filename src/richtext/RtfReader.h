#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class QTextCursor;
class QTextDocument;

// Reads RTF into a QTextDocument: fonts, sizes, bold, italic, underline,
// strike-through, text and highlight colours, alignment and indents, tabs and
// line breaks. Pictures, objects and destinations nobody shows are skipped,
// unknown words ignored. Any input gives a best-effort document: depth,
// length and table sizes are bounded and nothing recurses.
//
// RTF bytes are decoded in the text's code page (\ansicpg, a font's
// \fcharset); in a QString, characters from U+0080 up are literal.
class RtfReader {
public:
    // Replaces the whole content of `document`.
    static void read(QByteArrayView rtf, QTextDocument& document);
    static void read(QStringView rtf, QTextDocument& document);
    static void read(const QByteArray& rtf, QTextDocument& document) {
        read(QByteArrayView(rtf), document);
    }
    static void read(const QString& rtf, QTextDocument& document) {
        read(QStringView(rtf), document);
    }
    static void read(const char* rtf, QTextDocument& document) {
        read(QByteArrayView(rtf), document);
    }

    // Replaces the cursor's selection (or inserts at its position) with the
    // RTF's content, keeping its formats; the cursor ends after it.
    static void insert(QByteArrayView rtf, QTextCursor& cursor);
    static void insert(QStringView rtf, QTextCursor& cursor);
    static void insert(const QByteArray& rtf, QTextCursor& cursor) {
        insert(QByteArrayView(rtf), cursor);
    }
    static void insert(const QString& rtf, QTextCursor& cursor) {
        insert(QStringView(rtf), cursor);
    }
    static void insert(const char* rtf, QTextCursor& cursor) {
        insert(QByteArrayView(rtf), cursor);
    }
};
