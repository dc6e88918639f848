#pragma once

#include <QImage>
#include <QRectF>
#include <QString>

#include <vector>

// Reads printed PDF files back with poppler's command-line tools (installed
// by scripts/setup-deps): the text of a page, its words with their boxes,
// and the page as a picture.
namespace PdfReader {

// True when pdftotext and pdftoppm can be run.
bool Available();

// The text of the file laid out as on the page (pdftotext -layout).
QString LayoutText(const QString& pdf);

// One word and its box in points from the top left of the page.
struct Word {
    QString text;
    QRectF box;
};
std::vector<Word> Words(const QString& pdf);
// The words that contain `part`, and those that are exactly `text`.
std::vector<Word> Find(const std::vector<Word>& words, const QString& part);
std::vector<Word> FindExact(const std::vector<Word>& words, const QString& text);

// The first page rendered at `dpi`.
QImage Render(const QString& pdf, int dpi);

// Pages in the file (pdfinfo would do; the words' page marks are counted).
int Pages(const QString& pdf);

} // namespace PdfReader
