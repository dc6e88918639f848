#pragma once

#include <QByteArray>
#include <QString>

#include <array>

// The paper sizes the printer is given, by the numbers printers have always
// used for them. A4 joins the three sizes of North American offices.
namespace PaperCode {
inline constexpr int Letter = 1;
inline constexpr int Tabloid = 3;
inline constexpr int Legal = 5;
inline constexpr int A4 = 9;
} // namespace PaperCode

// Orientation numbers as the printer is given them.
namespace PaperOrientation {
inline constexpr int Portrait = 1;
inline constexpr int Landscape = 2;
} // namespace PaperOrientation

// The eleven option flags of Print Setup in the order PrnData keeps them
// (AppState.PrintDefaults is indexed the same way).
namespace PrintFlag {
inline constexpr int Letter = 0;
inline constexpr int Legal = 1;
inline constexpr int Portrait = 2;
inline constexpr int Landscape = 3;
inline constexpr int MondayToFriday = 4;
inline constexpr int MondayToSunday = 5;
inline constexpr int OneWeek = 6;
inline constexpr int TwoWeeks = 7;
inline constexpr int Month = 8;
inline constexpr int Summary = 9;
inline constexpr int Tabloid = 10;
inline constexpr int Count = 11;
} // namespace PrintFlag

// The default print settings as the file PrnData holds them: one line of
// comma-separated fields, the printer name in double quotes, the flags as
// #TRUE# or #FALSE#, the copy count as a number, ending in CR LF:
//
//   "Office Laser",#TRUE#,#FALSE#,#FALSE#,#TRUE#,...,#FALSE#,1,#FALSE#
//
// Fields 1 to 13 are the ones every version of the program has written and
// read (name, eleven flags, copies). Field 14, A4, comes after them, so an
// older reader takes the first 13 unchanged and ignores it, and a file
// without it reads as before (A4 off).
struct PrnRecord {
    QString PrinterName;
    std::array<bool, PrintFlag::Count> Flags{};
    int Copies = 1;
    bool A4 = false;
};

// Older versions wrote thirteen fields; this one adds A4 as the fourteenth.
inline constexpr int kPrnFieldsOfOlderVersions = 13;
inline constexpr int kPrnFields = 14;

// The file in the program folder.
QString PrnDataPath(const QString& programFolder);

// Reads the fields of `line` into `record` in order and stops at the first
// field that cannot be read: the fields before it are taken, the others keep
// what `record` held. A line that ends right after the copy count is a file
// of an earlier version and reads A4 as off. Returns the number of fields
// taken (0 to 14).
int ParsePrnLine(const QByteArray& line, PrnRecord& record);
// The same for the file; a missing or unreadable file takes nothing.
int ReadPrnData(const QString& path, PrnRecord& record);

// The line for `record`, CR LF included.
QByteArray FormatPrnLine(const PrnRecord& record);
// Creates or replaces the file; false when it could not be written (a
// failed write leaves the file as it was).
bool WritePrnData(const QString& path, const PrnRecord& record);
