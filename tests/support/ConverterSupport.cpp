/*
 * Helpers for the interop tests that drive outside converters. `run` starts a program with HOME
 * and the working folder set to a given folder, waits up to a time limit, and returns its standard
 * output only on a clean zero exit. `writerRichDocument` writes a PNG and an HTML page,
 * `libreOfficeConvert` has LibreOffice convert the page through `run`, and `readFile` picks up the
 * result by name. `buildSample` and `formatOf` build a Qt document with one formatted word per
 * property and read a word's format back.
 */
#include "ConverterSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTextCursor>
#include <QUrl>

// `findExecutable` searches PATH and returns an empty string when nothing matches.
bool ConverterSupport::onPath(const QString& program) {
    return !QStandardPaths::findExecutable(program).isEmpty();
}

std::optional<QByteArray> ConverterSupport::run(const QString& program, const QStringList& args,
                                                const QString& home, int timeoutMs) {
    QProcess p;
    // The environment is copied and only HOME changes, so settings a program writes under HOME
    // land in the given folder.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(home);
    p.start(program, args);
    // `waitForStarted` fails when the program cannot be launched, and `waitForFinished` fails on
    // timeout. The process is killed and reaped so none is left running once `p` goes.
    if (!p.waitForStarted() || !p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return std::nullopt;
    }
    // A crash or a nonzero exit counts as failure even when output was produced. Standard error is
    // never read.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::nullopt;
    return p.readAllStandardOutput();
}

bool ConverterSupport::writeFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    // A short write counts as failure, the same as a failed open.
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

QByteArray ConverterSupport::readFile(const QString& path) {
    QFile f(path);
    // A missing or unreadable file gives an empty array, which looks the same as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void ConverterSupport::buildSample(QTextDocument& doc) {
    doc.setDefaultFont(QFont("Arial", 12));
    QTextCursor c(&doc);
    // Each word gets a blank format changed by `change`, and then a space in the empty format, so
    // words differ from plain text in one property only.
    const auto put = [&](const QString& text, auto&& change) {
        QTextCharFormat f;
        change(f);
        c.insertText(text, f);
        c.insertText(" ", QTextCharFormat());
    };
    put("normal", [](QTextCharFormat&) {});
    put("bolded", [](QTextCharFormat& f) { f.setFontWeight(QFont::Bold); });
    put("italics", [](QTextCharFormat& f) { f.setFontItalic(true); });
    put("underlined", [](QTextCharFormat& f) { f.setFontUnderline(true); });
    put("reddish", [](QTextCharFormat& f) { f.setForeground(QColor(192, 0, 0)); });
    put("bigger", [](QTextCharFormat& f) { f.setFontPointSize(20); });
    put("struck", [](QTextCharFormat& f) { f.setFontStrikeOut(true); });
    // The last word has no trailing space and carries a non-ASCII character.
    c.insertText(QString::fromUtf16(u"café"));
    // `insertBlock` starts a second paragraph, so the sample has two blocks.
    c.insertBlock();
    c.insertText("second");
}

std::optional<QTextCharFormat> ConverterSupport::formatOf(const QTextDocument& doc,
                                                          const QString& word) {
    // `find` returns the first match, or a null cursor when the word is absent.
    const QTextCursor found = doc.find(word);
    if (found.isNull())
        return std::nullopt;
    QTextCursor c(found);
    // A cursor's `charFormat` is the format of the character before its position. For "normal
    // bolded", "bolded" starts at 7, so position 8 yields the format of the "b".
    c.setPosition(found.selectionStart() + 1);
    return c.charFormat();
}

QByteArray ConverterSupport::libreOfficeConvert(const QString& dir, const QString& input,
                                                const QString& to, const QString& extension) {
    // The profile is given as a file URL inside `dir`, so each folder gets its own LibreOffice
    // profile.
    const QString profile = QUrl::fromLocalFile(QDir(dir).filePath("profile")).toString();
    const QStringList args = {"--headless",
                              "--norestore",
                              "-env:UserInstallation=" + profile,
                              "--convert-to",
                              to,
                              "--outdir",
                              dir,
                              input};
    // `dir` serves as HOME and as the working folder. A failed run gives an empty array.
    if (!run("libreoffice", args, dir).has_value())
        return {};
    // The output is named after the input's complete base name, e.g. "/t/writer.html" with "rtf"
    // gives "/t/writer.rtf".
    return readFile(QDir(dir).filePath(QFileInfo(input).completeBaseName() + "." + extension));
}

QByteArray ConverterSupport::writerRichDocument(const QString& dir) {
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(QColor(200, 30, 30));
    // The image is written as PNG, which QImage infers from the ".png" suffix.
    if (!picture.save(QDir(dir).filePath("red.png")))
        return {};
    // The image is referenced by a relative name, so it resolves next to writer.html in `dir`.
    const QByteArray html =
        "<html><head><meta charset=\"utf-8\"></head><body>"
        "<p>Before <a href=\"https://example.com/page?a=1\">a link</a> after.</p>"
        "<p>Picture: <img src=\"red.png\" width=\"40\" height=\"20\"> end</p>"
        "<table border=\"1\"><tr><td>one</td><td>two</td></tr>"
        "<tr><td>three</td><td>four</td></tr></table><p>Last</p></body></html>";
    const QString file = QDir(dir).filePath("writer.html");
    if (!writeFile(file, html))
        return {};
    return libreOfficeConvert(dir, file, "rtf:Rich Text Format", "rtf");
}
