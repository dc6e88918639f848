#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

class QTextCursor;
class QTextDocument;

// Reads RTF into a QTextDocument: fonts, sizes, bold, italic, underline,
// strike-through, text and highlight colours, alignment and indents, tabs and
// line breaks, tables (QTextTable), hyperlinks and other fields, pictures.
// What it does not model but belongs to the text (a picture Qt cannot show,
// an embedded object, a bookmark, another program's destination) becomes an
// object character that keeps its RTF as written (see RtfObjects), so the
// writer gives it back unchanged. (A document that shows them needs
// RtfObjects::install; RichTextBox does that.) Data about the document (styles, document
// properties) is left out, unknown words are ignored. Any input gives a
// best-effort document: depth, length and table sizes are bounded and
// nothing recurses.
//
// read() and insert() return what the text holds that the document cannot
// keep (in words for the user; empty almost always); unkept() tells the same
// without building a document.
//
// RTF bytes are decoded in the text's code page (\ansicpg, a font's
// \fcharset); in a QString, characters from U+0080 up are literal.
class RtfReader {
public:
    // Replaces the whole content of `document`.
    static QStringList read(QByteArrayView rtf, QTextDocument& document);
    static QStringList read(QStringView rtf, QTextDocument& document);
    static QStringList read(const QByteArray& rtf, QTextDocument& document) {
        return read(QByteArrayView(rtf), document);
    }
    static QStringList read(const QString& rtf, QTextDocument& document) {
        return read(QStringView(rtf), document);
    }
    static QStringList read(const char* rtf, QTextDocument& document) {
        return read(QByteArrayView(rtf), document);
    }

    // Replaces the cursor's selection (or inserts at its position) with the
    // RTF's content, keeping its formats; the cursor ends after it.
    static QStringList insert(QByteArrayView rtf, QTextCursor& cursor);
    static QStringList insert(QStringView rtf, QTextCursor& cursor);
    static QStringList insert(const QByteArray& rtf, QTextCursor& cursor) {
        return insert(QByteArrayView(rtf), cursor);
    }
    static QStringList insert(const QString& rtf, QTextCursor& cursor) {
        return insert(QStringView(rtf), cursor);
    }
    static QStringList insert(const char* rtf, QTextCursor& cursor) {
        return insert(QByteArrayView(rtf), cursor);
    }

    static QStringList unkept(QByteArrayView rtf);
    static QStringList unkept(QStringView rtf);
    static QStringList unkept(const QByteArray& rtf) { return unkept(QByteArrayView(rtf)); }
    static QStringList unkept(const QString& rtf) { return unkept(QStringView(rtf)); }
};
