/*
 * Wraps the libical calls the rest of src/ical needs: the deleters free components, recurrence
 * iterators and malloc'd strings, and KeepErrorsNonFatal switches libical to reporting errors
 * instead of aborting. FromIcal is the one place libical's C text becomes QString; UnreadableValue
 * runs each X-LIC-ERROR message through it before searching it. FirstLine, WithoutControls and
 * MinuteTime work on Qt strings and times alone.
 */
#include "ical/IcalSupport.h"

#include <QList>
#include <QStringDecoder>

#include <libical/ical.h>

namespace IcalSupport {

void ComponentDeleter::operator()(icalcomponent* component) const {
    icalcomponent_free(component);
}

void IteratorDeleter::operator()(icalrecur_iterator* iterator) const {
    icalrecur_iterator_free(iterator);
}

void KeepErrorsNonFatal() {
    icalerror_set_errors_are_fatal(0);
}

QByteArray Serialize(icalcomponent* component) {
    // The _r call hands over a malloc'd copy; OwnedText frees it when the function returns, after
    // QByteArray(const char*) has copied the bytes.
    const OwnedText text(icalcomponent_as_ical_string_r(component));
    return text ? QByteArray(text.get()) : QByteArray();
}

QString FromIcal(const char* text) {
    if (text == nullptr || *text == '\0')
        return {};
    const QByteArrayView bytes(text);
    // Stateless decodes this text on its own, so hasError reports any invalid byte in it; "Caf"
    // followed by the single byte 0xE9 fails as UTF-8 and comes back as "Café" through Latin-1.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = utf8(bytes);
    if (!utf8.hasError())
        return decoded;
    return QString::fromLatin1(bytes);
}

QString UnreadableValue(icalcomponent* component, const char* property) {
    const QString named = QStringLiteral(" %1 property").arg(QLatin1String(property));
    // The first X-LIC-ERROR naming the property wins. The leading space in `named` keeps " END
    // property" from matching inside "DTEND property".
    for (icalproperty* p = icalcomponent_get_first_property(component, ICAL_XLICERROR_PROPERTY);
         p != nullptr; p = icalcomponent_get_next_property(component, ICAL_XLICERROR_PROPERTY)) {
        const QString text = FromIcal(icalproperty_get_xlicerror(p));
        const qsizetype at = text.indexOf(named);
        if (at < 0)
            continue;
        // "Can't parse as DATE value in DTSTART property. Removing entire
        // property: 20231301": the value as written says most.
        const qsizetype colon = text.indexOf(QLatin1String(": "), at);
        return colon < 0 ? text : text.mid(colon + 2).trimmed();
    }
    return {};
}

QString FirstLine(const QString& text) {
    // Splits on line feeds only; a carriage return at a line's end goes with trimmed(). Empty or
    // all-blank text gives an empty string.
    for (QStringView line : QStringView(text).split(u'\n')) {
        const QStringView trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            return trimmed.toString();
    }
    return {};
}

QString WithoutControls(const QString& text) {
    QString out = text;
    out.removeIf([](QChar c) {
        const char16_t u = c.unicode();
        // C0 controls other than tab and line feed, and DEL, are dropped: "a\r\nb" becomes "a\nb".
        return (u < 0x20 && u != u'\t' && u != u'\n') || u == 0x7F;
    });
    return out;
}

QString MinuteTime(const QLocale& locale, const QTime& time) {
    const QString format = locale.timeFormat(QLocale::ShortFormat);
    // The seconds (and milliseconds) fields go with the separator before
    // them; quoted text stays as it is.
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == u'\'') {
            quoted = !quoted;
            out += c;
            continue;
        }
        if (quoted || (c != u's' && c != u'z')) {
            out += c;
            continue;
        }
        // Drops the separator written before a seconds field: for "HH:mm:ss" the first 's' finds
        // out == "HH:mm:", chops the ':' and leaves "HH:mm"; for "h:mm:ss AP" the result is "h:mm
        // AP".
        while (!out.isEmpty() && !out.back().isLetter() && out.back() != u'\'' &&
               !out.back().isSpace())
            out.chop(1);
        // Skips the rest of a run such as "ss" or "zzz", so one run chops its separator only once.
        while (i + 1 < format.size() && format[i + 1] == c)
            ++i;
    }
    // trimmed() removes a space left at either end when the seconds field was first or last.
    return locale.toString(time, out.trimmed());
}

} // namespace IcalSupport
