#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// The plain text of an RTF text without building a document: one pass, no
// formats, for search, purge and the empty-cell test over many rows. The
// result is exactly what QTextDocument::toPlainText() gives for the document
// RtfReader builds from the same text (paragraphs and \line become '\n',
// no-break spaces become ' ', a final \par adds nothing).
//
// RTF bytes are read in the text's code page; in a QString, characters from
// U+0080 up are taken as the Unicode characters they are.
class RtfPlainText {
public:
    static QString toPlainText(QByteArrayView rtf);
    static QString toPlainText(QStringView rtf);
    static QString toPlainText(const QByteArray& rtf) { return toPlainText(QByteArrayView(rtf)); }
    static QString toPlainText(const QString& rtf) { return toPlainText(QStringView(rtf)); }
    static QString toPlainText(const char* rtf) { return toPlainText(QByteArrayView(rtf)); }

    // The plain text of a text as a calendar file stores it (UTF-8): the
    // same characters at the same positions as the document a rich-text box
    // shows for it. Search and the index of the day texts both read texts
    // through this one door, so they can never disagree.
    static QString fromStored(QByteArrayView utf8);

    // True when toPlainText() would be empty: a text holding only formatting
    // is empty. Stops at the first character, so it is cheaper still.
    static bool isEmpty(QByteArrayView rtf);
    static bool isEmpty(QStringView rtf);
    static bool isEmpty(const QByteArray& rtf) { return isEmpty(QByteArrayView(rtf)); }
    static bool isEmpty(const QString& rtf) { return isEmpty(QStringView(rtf)); }
    static bool isEmpty(const char* rtf) { return isEmpty(QByteArrayView(rtf)); }
};
