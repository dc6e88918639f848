#include "print/rules/PrnData.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <optional>

namespace {

// Reads the fields of one line the way they were written: a field is
// either a quoted string (a doubled quote inside stands for one quote) or
// everything up to the next comma.
class FieldReader {
public:
    explicit FieldReader(const QByteArray& line) : line_(line) {
        // The line ends at its first CR or LF.
        end_ = line_.size();
        for (qsizetype i = 0; i < line_.size(); ++i) {
            if (line_[i] == '\r' || line_[i] == '\n') {
                end_ = i;
                break;
            }
        }
    }

    bool AtEnd() {
        SkipBlanks();
        return pos_ >= end_;
    }

    // The next field's raw text and whether it was quoted; nothing at the
    // end of the line or for a quoted field that is never closed.
    std::optional<std::pair<QByteArray, bool>> Next() {
        SkipBlanks();
        if (pos_ >= end_ || finished_)
            return std::nullopt;
        QByteArray text;
        bool quoted = false;
        if (line_[pos_] == '"') {
            quoted = true;
            ++pos_;
            bool closed = false;
            while (pos_ < end_) {
                const char c = line_[pos_++];
                if (c == '"') {
                    if (pos_ < end_ && line_[pos_] == '"') {
                        text += '"';
                        ++pos_;
                        continue;
                    }
                    closed = true;
                    break;
                }
                text += c;
            }
            if (!closed)
                return std::nullopt;
            SkipBlanks();
            if (pos_ < end_ && line_[pos_] != ',')
                return std::nullopt; // text after the closing quote
        } else {
            const qsizetype start = pos_;
            while (pos_ < end_ && line_[pos_] != ',')
                ++pos_;
            text = line_.mid(start, pos_ - start).trimmed();
        }
        if (pos_ < end_ && line_[pos_] == ',')
            ++pos_;
        else
            finished_ = true;
        return std::make_pair(text, quoted);
    }

private:
    void SkipBlanks() {
        while (pos_ < end_ && (line_[pos_] == ' ' || line_[pos_] == '\t'))
            ++pos_;
    }

    const QByteArray& line_;
    qsizetype pos_ = 0;
    qsizetype end_ = 0;
    bool finished_ = false;
};

std::optional<bool> ReadFlag(const std::pair<QByteArray, bool>& field) {
    if (field.second)
        return std::nullopt;
    const QByteArray text = field.first.toUpper();
    if (text == "#TRUE#")
        return true;
    if (text == "#FALSE#")
        return false;
    // A flag written as a number reads as every truth value does: non-zero
    // is true.
    bool ok = false;
    const int value = text.toInt(&ok);
    if (ok)
        return value != 0;
    return std::nullopt;
}

std::optional<int> ReadCopies(const std::pair<QByteArray, bool>& field) {
    if (field.second)
        return std::nullopt;
    bool ok = false;
    const int value = field.first.toInt(&ok);
    // The spinner offers 1 to 99; anything else is no copy count.
    if (!ok || value < 1 || value > 99)
        return std::nullopt;
    return value;
}

} // namespace

QString PrnDataPath(const QString& programFolder) {
    return QDir(programFolder).filePath(QStringLiteral("PrnData"));
}

int ParsePrnLine(const QByteArray& line, PrnRecord& record) {
    FieldReader reader(line);
    int taken = 0;

    const auto name = reader.Next();
    if (!name)
        return taken;
    record.PrinterName = QString::fromUtf8(name->first);
    ++taken;

    for (int flag = 0; flag < PrintFlag::Count; ++flag) {
        const auto field = reader.Next();
        const std::optional<bool> value = field ? ReadFlag(*field) : std::nullopt;
        if (!value)
            return taken;
        record.Flags[static_cast<std::size_t>(flag)] = *value;
        ++taken;
    }

    const auto copiesField = reader.Next();
    const std::optional<int> copies = copiesField ? ReadCopies(*copiesField) : std::nullopt;
    if (!copies)
        return taken;
    record.Copies = *copies;
    ++taken;

    // A file of an earlier version ends here: its paper is one of the three
    // it names.
    if (reader.AtEnd()) {
        record.A4 = false;
        return taken;
    }
    const auto a4Field = reader.Next();
    const std::optional<bool> a4 = a4Field ? ReadFlag(*a4Field) : std::nullopt;
    if (!a4)
        return taken;
    record.A4 = *a4;
    return ++taken;
}

int ReadPrnData(const QString& path, PrnRecord& record) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // One line is all the file holds; a longer one is not ours.
    const QByteArray line = file.readLine(64 * 1024);
    return ParsePrnLine(line, record);
}

QByteArray FormatPrnLine(const PrnRecord& record) {
    auto flag = [](bool on) { return on ? QByteArray("#TRUE#") : QByteArray("#FALSE#"); };
    QByteArray name = record.PrinterName.toUtf8();
    name.replace('"', "\"\"");
    QByteArray line = '"' + name + '"';
    for (bool on : record.Flags)
        line += ',' + flag(on);
    line += ',' + QByteArray::number(record.Copies);
    line += ',' + flag(record.A4);
    line += "\r\n";
    return line;
}

bool WritePrnData(const QString& path, const PrnRecord& record) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(FormatPrnLine(record));
    return file.commit();
}
