#pragma once

#include <QString>

class QTextDocument;

// The formatted text of a day for other calendars (X-ALT-DESC;FMTTYPE=text/html):
// a small HTML page with the document's paragraphs, alignment and indents,
// its tables, links and PNG or JPEG pictures (as data: images), and per run
// only what differs from the document's font (family, size,
// bold, italic, underline, strike-through, colours). QTextDocument::toHtml
// writes every property of every run and takes twice as long; libical then
// spends most of an export folding those bytes.
class IcalHtml {
public:
    static QString write(const QTextDocument& document);
};
