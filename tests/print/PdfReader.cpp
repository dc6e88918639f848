/*
 * Runs poppler's pdftotext and pdftoppm as child processes and turns their output into what the
 * print tests check: the laid-out text, each word with its box, the first page as an image and a
 * page count. Every call goes through Run, which waits up to a minute for the tool. When the tool
 * times out, nothing is returned, so the callers see no words, no pages, or an image that did not
 * load, instead of waiting on.
 */
#include "PdfReader.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// Only standard output is read; the exit code and standard error are not looked at.
QString Run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString Unescape(QString text) {
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    text.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    text.replace(QStringLiteral("&apos;"), QStringLiteral("'"));
    // The ampersand is replaced last, so "&amp;lt;" becomes the text "&lt;" and not "<".
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return text;
}

} // namespace

namespace PdfReader {

bool Available() {
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty();
}

QString LayoutText(const QString& pdf) {
    return Run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
}

std::vector<Word> Words(const QString& pdf) {
    const QString html =
        Run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    // Compiled once. A word matches only when its four attributes come in this order and its text
    // holds no markup.
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                       "yMax=\"([\\d.]+)\">([^<]*)</word>"));
    std::vector<Word> words;
    for (const QRegularExpressionMatch& m : word.globalMatch(html)) {
        const double x1 = m.captured(1).toDouble();
        const double y1 = m.captured(2).toDouble();
        const double x2 = m.captured(3).toDouble();
        const double y2 = m.captured(4).toDouble();
        // pdftotext gives the corners in points from the page's top left, which is how Word's box
        // is meant.
        words.push_back({Unescape(m.captured(5)), QRectF(QPointF(x1, y1), QPointF(x2, y2))});
    }
    return words;
}

std::vector<Word> Find(const std::vector<Word>& words, const QString& part) {
    std::vector<Word> found;
    for (const Word& w : words)
        if (w.text.contains(part))
            found.push_back(w);
    return found;
}

std::vector<Word> FindExact(const std::vector<Word>& words, const QString& text) {
    std::vector<Word> found;
    for (const Word& w : words)
        if (w.text == text)
            found.push_back(w);
    return found;
}

QImage Render(const QString& pdf, int dpi) {
    QTemporaryDir dir;
    const QString prefix = dir.filePath(QStringLiteral("page"));
    // Only page 1 is rendered, and -singlefile leaves off the page number, so the picture is
    // written to the prefix plus ".png".
    Run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
         QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
         QStringLiteral("-singlefile"), pdf, prefix});
    // The image is loaded while the temporary folder still exists; the folder and the picture are
    // removed when the function returns.
    return QImage(prefix + QStringLiteral(".png"));
}

int Pages(const QString& pdf) {
    const QString html =
        Run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    // Counts the page elements in the -bbox output rather than running another tool.
    return static_cast<int>(html.count(QStringLiteral("<page ")));
}

} // namespace PdfReader
