/*
 * Helpers for tests that hand documents to an external converter. They find a program on PATH, run
 * it in an isolated home directory with a timeout, and move bytes to and from files. They also
 * build a sample document with one word per character format, and read back the format of a given
 * word.
 */
#include "ConverterSupport.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTextCursor>

bool ConverterSupport::onPath(const QString& program) {
    return !QStandardPaths::findExecutable(program).isEmpty();
}

std::optional<QByteArray> ConverterSupport::run(const QString& program, const QStringList& args,
                                                const QString& home, int timeoutMs) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // HOME and the working directory both point at `home`, so the converter's profile and any
    // relative output stay inside the test's own directory.
    env.insert("HOME", home);
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(home);
    p.start(program, args);
    // A failure to start and a run past the timeout are handled alike: the process is killed,
    // reaped, and no result is given.
    if (!p.waitForStarted() || !p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return std::nullopt;
    }
    // A crash or a non-zero exit also gives no result, so an empty optional stands for every kind
    // of failure.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::nullopt;
    return p.readAllStandardOutput();
}

bool ConverterSupport::writeFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    // False when the file cannot be opened or fewer bytes are written than given.
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

QByteArray ConverterSupport::readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void ConverterSupport::buildSample(QTextDocument& doc) {
    doc.setDefaultFont(QFont("Arial", 12));
    QTextCursor c(&doc);
    // Each word gets its own format and is followed by a space in a plain format, so neighbouring
    // formats never merge and every word can be looked up on its own.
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
    // The accented word and the second paragraph exercise non-ASCII text and a block break.
    c.insertText(QString::fromUtf16(u"café"));
    c.insertBlock();
    c.insertText("second");
}

std::optional<QTextCharFormat> ConverterSupport::formatOf(const QTextDocument& doc,
                                                          const QString& word) {
    const QTextCursor found = doc.find(word);
    if (found.isNull())
        return std::nullopt;
    QTextCursor c(found);
    // A cursor reports the format of the character before its position, so the cursor moves one
    // character into the match; at the match start it would report the preceding space.
    c.setPosition(found.selectionStart() + 1);
    return c.charFormat();
}
