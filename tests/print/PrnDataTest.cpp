/*
 * Tests the one-line printer settings record. FormatPrnLine writes the quoted printer name, the
 * flags, the copy count and then A4. ParsePrnLine and ReadPrnData fill a PrnRecord field by field
 * in that order and return how many fields they took, stopping at the first field they cannot
 * read. Each read starts from Previous(), so any field left untaken still shows that record's
 * value.
 */
#include "print/rules/PrnData.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Letter, landscape, Monday to Sunday, two weeks; 3 copies.
PrnRecord Sample() {
    PrnRecord record;
    record.PrinterName = QStringLiteral("Office Laser");
    record.Flags[PrintFlag::Letter] = true;
    record.Flags[PrintFlag::Landscape] = true;
    record.Flags[PrintFlag::MondayToSunday] = true;
    record.Flags[PrintFlag::TwoWeeks] = true;
    record.Copies = 3;
    return record;
}

// A line as older versions wrote it: thirteen fields, no A4.
const QByteArray kOlderVersionLine =
    "\"Office Laser\",#TRUE#,#FALSE#,#FALSE#,#TRUE#,#FALSE#,#TRUE#,#FALSE#,#TRUE#,#FALSE#,"
    "#FALSE#,#FALSE#,3\r\n";

// Every field different from Sample(), so a test sees which were taken.
PrnRecord Previous() {
    PrnRecord record;
    record.PrinterName = QStringLiteral("Before");
    record.Flags.fill(true);
    record.Copies = 7;
    record.A4 = true;
    return record;
}

} // namespace

TEST(PrnData, WritesTheFieldsOfOlderVersionsThenA4) {
    PrnRecord record = Sample();
    EXPECT_EQ(FormatPrnLine(record),
              QByteArray(kOlderVersionLine).insert(kOlderVersionLine.size() - 2, ",#FALSE#"));
    record.A4 = true;
    record.Flags[PrintFlag::Letter] = false;
    EXPECT_TRUE(FormatPrnLine(record).endsWith(",3,#TRUE#\r\n"));
}

TEST(PrnData, ReadsBackWhatItWrote) {
    QTemporaryDir dir;
    const QString path = PrnDataPath(dir.path());
    PrnRecord written = Sample();
    written.A4 = true;
    // Quotes inside the name check that the quoting round-trips through the file.
    written.PrinterName = QStringLiteral("Laser \"B\" 2nd floor");
    ASSERT_TRUE(WritePrnData(path, written));

    PrnRecord read = Previous();
    EXPECT_EQ(ReadPrnData(path, read), kPrnFields);
    EXPECT_EQ(read.PrinterName, written.PrinterName);
    EXPECT_EQ(read.Flags, written.Flags);
    EXPECT_EQ(read.Copies, 3);
    EXPECT_TRUE(read.A4);
}

TEST(PrnData, AFileOfAnOlderVersionReadsWithA4Off) {
    PrnRecord read = Previous();
    // A4 was true in Previous(), yet a line ending after the copy count turns it off rather than
    // keeping it.
    EXPECT_EQ(ParsePrnLine(kOlderVersionLine, read), kPrnFieldsOfOlderVersions);
    const PrnRecord sample = Sample();
    EXPECT_EQ(read.PrinterName, sample.PrinterName);
    EXPECT_EQ(read.Flags, sample.Flags);
    EXPECT_EQ(read.Copies, 3);
    EXPECT_FALSE(read.A4);
}

TEST(PrnData, ALineWrittenHereStartsWithTheThirteenFieldsOfOlderVersions) {
    // What an older reader sees: the first 13 fields, unchanged.
    const QByteArray line = FormatPrnLine(Sample());
    // Dropping "\r\n" and adding ',' checks that the fourteenth field follows the first thirteen
    // directly.
    EXPECT_TRUE(line.startsWith(kOlderVersionLine.left(kOlderVersionLine.size() - 2) + ','));
}

TEST(PrnData, AFieldThatCannotBeReadKeepsItAndTheRestAsTheyWere) {
    struct Case {
        const char* line;
        int taken;
    };
    // Field 1 is the name, fields 2 to 12 are the eleven flags, and field 13 is the copy count.
    // "many" and 0 are both refused, so those lines stop at 12 taken.
    const Case cases[] = {
        {"", 0},
        {"\"Unclosed", 0},
        {"\"Laser\"", 1},
        {"\"Laser\",#TRUE#,#MAYBE#,#TRUE#", 2},
        {"\"Laser\",#TRUE#,#FALSE#,#FALSE#,#TRUE#,#FALSE#,#TRUE#,#FALSE#,#TRUE#,#FALSE#,#FALSE#,"
         "#FALSE#,many",
         12},
        {"\"Laser\",#TRUE#,#FALSE#,#FALSE#,#TRUE#,#FALSE#,#TRUE#,#FALSE#,#TRUE#,#FALSE#,#FALSE#,"
         "#FALSE#,0",
         12},
        {"\"Laser\",#TRUE#,#FALSE#,#FALSE#,#TRUE#,#FALSE#,#TRUE#,#FALSE#,#TRUE#,#FALSE#,#FALSE#,"
         "#FALSE#,2,yes",
         13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        PrnRecord read = Previous();
        EXPECT_EQ(ParsePrnLine(c.line, read), c.taken);
        const PrnRecord before = Previous();
        EXPECT_EQ(read.PrinterName, c.taken >= 1 ? QStringLiteral("Laser") : before.PrinterName);
        for (int f = 0; f < PrintFlag::Count; ++f) {
            // Flag f is field f + 2. With taken 2, for example, flag 0 came from the line, but
            // flag 1 (#MAYBE#) and every later flag keep Previous()'s true.
            if (c.taken < f + 2) {
                EXPECT_TRUE(read.Flags[static_cast<std::size_t>(f)]) << "flag " << f;
            }
        }
        EXPECT_EQ(read.Copies, c.taken >= 13 ? 2 : 7);
        EXPECT_TRUE(read.A4); // never read in these lines
    }
}

TEST(PrnData, AMissingFileTakesNothing) {
    QTemporaryDir dir;
    PrnRecord read = Previous();
    // A missing file returns 0 and leaves every field as it was.
    EXPECT_EQ(ReadPrnData(PrnDataPath(dir.path()), read), 0);
    EXPECT_EQ(read.PrinterName, QStringLiteral("Before"));
    EXPECT_EQ(read.Copies, 7);
}

TEST(PrnData, ReadsLineEndsAndFlagsAsOlderFilesHaveThem) {
    PrnRecord read;
    // Older files wrote -1 and 0 for true and false and ended the line with a bare "\n". Here
    // Letter is the first flag and Legal the second.
    const QByteArray line = "\"None Selected\",-1,0,0,-1,0,-1,0,-1,0,0,0,1\n";
    EXPECT_EQ(ParsePrnLine(line, read), kPrnFieldsOfOlderVersions);
    EXPECT_EQ(read.PrinterName, QStringLiteral("None Selected"));
    EXPECT_TRUE(read.Flags[PrintFlag::Letter]);
    EXPECT_FALSE(read.Flags[PrintFlag::Legal]);
    EXPECT_EQ(read.Copies, 1);
}
