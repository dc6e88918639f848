/*
 * Checks that the writer keeps what the reader produced. Each sample is read, written and read
 * again, then compared by plain text and by a per-character, per-paragraph summary of formats.
 * Writing the re-read document must give the very same bytes. FormatsKept builds the summary, so
 * documents whose fragments split differently still compare equal.
 */
#include "RtfTestSupport.h"
#include "richtext/RtfWriter.h"

#include <QTextBlock>

#include <gtest/gtest.h>

namespace {

// What a day text keeps: compared per character and per paragraph. A run
// without a family shows in the document's default font, which is what the
// writer names for it.
QString FormatsKept(const QTextDocument& doc) {
    // Used for runs with no family, so a run naming the default font and one naming none compare
    // alike.
    const QStringList defaultFamily{doc.defaultFont().family()};
    QString out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QTextBlockFormat bf = b.blockFormat();
        // Only the horizontal part of the alignment counts; margins and indent are compared as
        // numbers.
        out += QString("[p %1 %2 %3 %4]")
                   .arg(int(bf.alignment() & Qt::AlignHorizontal_Mask))
                   .arg(bf.leftMargin())
                   .arg(bf.rightMargin())
                   .arg(bf.textIndent());
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const QTextCharFormat cf = f.charFormat();
            for (QChar ch : f.text()) {
                out += QString("(%1 %2 %3 %4%5%6%7 %8 %9)")
                           .arg(ch)
                           .arg(cf.fontFamilies().toStringList().value(0).isEmpty()
                                    ? defaultFamily.join(',')
                                    : cf.fontFamilies().toStringList().join(','))
                           .arg(cf.fontPointSize())
                           .arg(cf.fontWeight() >= QFont::DemiBold)
                           .arg(cf.fontItalic())
                           .arg(cf.fontUnderline())
                           .arg(cf.fontStrikeOut())
                           .arg(cf.hasProperty(QTextFormat::ForegroundBrush)
                                    ? cf.foreground().color().name()
                                    : QString("-"))
                           .arg(cf.hasProperty(QTextFormat::BackgroundBrush)
                                    ? cf.background().color().name()
                                    : QString("-"));
            }
        }
    }
    return out;
}

class RoundTrip : public ::testing::TestWithParam<const char*> {};

TEST_P(RoundTrip, KeepsTextAndFormatsAndIsStableAfterOneRound) {
    QTextDocument first;
    RtfReader::read(GetParam(), first);
    const QByteArray written = RtfWriter::write(first);
    QTextDocument second;
    RtfReader::read(written, second);
    EXPECT_EQ(second.toPlainText(), first.toPlainText()) << written.toStdString();
    EXPECT_EQ(FormatsKept(second), FormatsKept(first)) << written.toStdString();
    // The first write need not match the sample, but a second write must match it byte for byte.
    EXPECT_EQ(RtfWriter::write(second), written);
}

INSTANTIATE_TEST_SUITE_P(
    Samples, RoundTrip,
    ::testing::Values(
        R"({\rtf1 plain})", R"({\rtf1})", R"({\rtf1\par\par})", R"({\rtf1 a\par\par b\par\par})",
        R"({\rtf1{\fonttbl{\f0 Arial;}{\f1 Courier New;}}a{\f1 b}\f1 c})",
        R"({\rtf1{\colortbl;\red255\green0\blue0;\red0\green0\blue255;}\cf1 r\cf2\highlight1 b\cf0 n})",
        R"({\rtf1\b b\i bi\ul biu\strike s\b0\i0\ulnone\strike0 n\fs40 big\fs17 small})",
        R"({\rtf1\qc c\par\qr r\par\pard\li720\ri360\fi-360 indented\par\qj j})",
        R"({\rtf1 tab\tab line\line nb\~sh\-nh\_ {\}\\ end})",
        R"({\rtf1 caf\'e9 \u8364? \u-10179?\u-8704? \'80})",
        R"({\rtf1\ansicpg1251{\fonttbl{\f0\fcharset204 Arial;}}\'cf\'f0\'e8\'e2\'e5\'f2})",
        R"({\rtf1 {\b bold {\i nested}} after\par{\ul u}})",
        R"({\rtf1\ansi\deff0{\fonttbl{\f0\fswiss\fcharset0 Arial;}}{\colortbl ;\red0\green0\blue192;})"
        R"(\pard\plain\f0\fs17 meeting \b call\cf1  10:00\par caf\'e9\par})"));

} // namespace
