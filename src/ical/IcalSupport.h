#pragma once

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <QTime>

#include <cstdlib>
#include <memory>

// Private to src/ical: ownership of libical's objects and the conversions
// between its C strings and QString. Including libical's header stays inside
// the .cpp files of this folder.
typedef struct icalcomponent_impl icalcomponent;
typedef struct icalrecur_iterator_impl icalrecur_iterator;

namespace IcalSupport {

// The years an iCalendar date can carry here: libical makes no DATE value
// after the year 3000 (it writes a null time instead), so dates outside
// these are neither written nor read.
inline constexpr int kFirstYear = 1;
inline constexpr int kLastYear = 3000;

struct ComponentDeleter {
    void operator()(icalcomponent* component) const;
};
using ComponentPtr = std::unique_ptr<icalcomponent, ComponentDeleter>;

struct IteratorDeleter {
    void operator()(icalrecur_iterator* iterator) const;
};
using IteratorPtr = std::unique_ptr<icalrecur_iterator, IteratorDeleter>;

// The *_r functions of libical hand over strings allocated with malloc.
struct FreeDeleter {
    void operator()(char* text) const { std::free(text); }
};
using OwnedText = std::unique_ptr<char, FreeDeleter>;

// libical's errors are not fatal by default, but a library built with
// ICAL_ERRORS_ARE_FATAL aborts on the first malformed value; every entry
// point makes sure it only reports them.
void KeepErrorsNonFatal();

// The component as iCalendar text (UTF-8, CRLF line ends, folded by libical).
QByteArray Serialize(icalcomponent* component);

// A value as libical hands it over: UTF-8 as the standard says; the bytes of
// an older program that wrote its own code page are read as Latin-1 rather
// than turned into replacement characters.
QString FromIcal(const char* text);

// What libical said of a value of `property` it could not read: it replaces
// such a value by an X-LIC-ERROR naming the property. The value as written
// where the error quotes it; empty when there is no such error.
QString UnreadableValue(icalcomponent* component, const char* property);

// The first line that holds more than blanks, trimmed: the summary of a
// day's note.
QString FirstLine(const QString& text);

// Text as an iCalendar value can carry it: no control characters other than
// tab and line feed (carriage returns end lines, the rest is not text).
QString WithoutControls(const QString& text);

// A time of day in the locale's short format, to the minute: an imported
// item's time has no seconds worth showing, though some short formats (the
// C locale's "HH:mm:ss") write them.
QString MinuteTime(const QLocale& locale, const QTime& time);

} // namespace IcalSupport
