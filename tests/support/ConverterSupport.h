#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTextCharFormat>
#include <QTextDocument>

#include <optional>

// Running the independent converters (unrtf, LibreOffice) for the interop
// tests, and looking at their HTML through Qt's own HTML reader.
class ConverterSupport {
public:
    static bool onPath(const QString& program);
    // Runs a program with a fresh HOME; its standard output, or nothing when
    // it failed or took longer than `timeoutMs`.
    static std::optional<QByteArray> run(const QString& program, const QStringList& args,
                                         const QString& home, int timeoutMs = 120000);
    static bool writeFile(const QString& path, const QByteArray& data);
    static QByteArray readFile(const QString& path);

    // Converts `input` with LibreOffice in a throw-away profile under `dir`;
    // the converted file's content, or nothing.
    static QByteArray libreOfficeConvert(const QString& dir, const QString& input,
                                         const QString& to, const QString& extension);
    // A document made by LibreOffice Writer (from HTML it reads) holding a
    // picture (a red 40 x 20 PNG), a 2 x 2 table ("one" to "four") and a link
    // to https://example.com/page?a=1, saved as RTF; empty when Writer
    // failed.
    static QByteArray writerRichDocument(const QString& dir);

    // The day text the interop tests write: one word per property.
    static void buildSample(QTextDocument& doc);
    // The format of the first character of `word` in `doc`.
    static std::optional<QTextCharFormat> formatOf(const QTextDocument& doc, const QString& word);
};
