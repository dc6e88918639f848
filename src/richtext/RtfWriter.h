#pragma once

#include <QByteArray>

class QTextCursor;
class QTextDocument;

// Writes a document, or the selection of a cursor, as compact RTF 1.x:
//   {\rtf1\ansi\ansicpg1252\deff0{\fonttbl...}{\colortbl ;...}...}
// Only properties that change between runs are written. Characters outside
// ASCII are written as \uN? so the output is pure 7-bit ASCII. Every
// paragraph ends with \par; RtfReader reads a final \par as the end of the
// last paragraph, so reading the output gives the same paragraphs back.
class RtfWriter {
public:
    static QByteArray write(const QTextDocument& document);
    // The selected text only; without a selection, an RTF text with no text.
    static QByteArray write(const QTextCursor& selection);
};
