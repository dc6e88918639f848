#include "ical/IcalImportParts.h"

#include "ical/IcalPriority.h"
#include "ical/IcalSupport.h"
#include "richtext/RtfPlainText.h"
#include "richtext/RtfWriter.h"

#include <QCryptographicHash>
#include <QTextCursor>

#include <libical/ical.h>

using namespace IcalSupport;

namespace {

// Only the first property of the kind is read, and a value that is not TEXT gives an empty string.
QString TextOf(icalcomponent* component, icalproperty_kind kind) {
    icalproperty* p = icalcomponent_get_first_property(component, kind);
    if (p == nullptr)
        return {};
    const icalvalue* value = icalproperty_get_value(p);
    if (value == nullptr || icalvalue_isa(value) != ICAL_TEXT_VALUE)
        return {};
    return WithoutControls(FromIcal(icalvalue_get_text(value)));
}

// A component without a UID still needs the same name at every import of
// the same file: one made from what it says and when.
QString MadeUid(icalcomponent* component, const IcalItemTexts& texts) {
    // The summary, location and description are joined by newlines, so moving a line break from
    // one field to the next changes the hash.
    QByteArray content =
        texts.summary.toUtf8() + '\n' + texts.location.toUtf8() + '\n' + texts.description.toUtf8();
    // Start, due date, rule and recurrence are added, so the same words on two dates get two UIDs.
    // An absent property adds nothing; a present one adds a newline even when it has no text.
    for (icalproperty_kind kind : {ICAL_DTSTART_PROPERTY, ICAL_DUE_PROPERTY, ICAL_RRULE_PROPERTY,
                                   ICAL_RECURRENCEID_PROPERTY}) {
        if (icalproperty* p = icalcomponent_get_first_property(component, kind)) {
            const OwnedText text(icalproperty_get_value_as_string_r(p));
            content += '\n';
            content += text ? text.get() : "";
        }
    }
    // 24 hex digits keep 96 bits of the SHA-256 digest.
    return QStringLiteral("pn2000-made-%1")
        .arg(QString::fromLatin1(
            QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex().left(24)));
}

} // namespace

void IcalSkipLog::add(IcalSkipReason reason, const QString& uid, const QString& summary,
                      const QString& detail, bool listed) {
    // The count always rises, even when the skip is not listed or the list is full.
    ++result_.skipCounts[static_cast<std::size_t>(reason)];
    if (!listed || static_cast<int>(result_.skipped.size()) >= maxListed_)
        return;
    // A summary of a megabyte is no use in a list of names.
    constexpr qsizetype kShown = 80;
    // The UID may keep 320 characters; the summary and detail keep 80.
    result_.skipped.push_back(
        {reason, uid.left(kShown * 4), summary.left(kShown), detail.left(kShown)});
}

IcalItemTexts IcalReadTexts(icalcomponent* component) {
    IcalItemTexts texts;
    texts.summary = TextOf(component, ICAL_SUMMARY_PROPERTY);
    texts.location = TextOf(component, ICAL_LOCATION_PROPERTY);
    texts.description = TextOf(component, ICAL_DESCRIPTION_PROPERTY);
    // Programs end descriptions with line breaks a day cell would show as
    // empty lines.
    while (!texts.description.isEmpty() && texts.description.back().isSpace())
        texts.description.chop(1);
    // A UID of blanks counts as none and is replaced by a made one.
    texts.uid = TextOf(component, ICAL_UID_PROPERTY).trimmed();
    if (texts.uid.isEmpty())
        texts.uid = MadeUid(component, texts);
    return texts;
}

IcalDayTextMaker::IcalDayTextMaker(const QFont& font) : font_(font) {
    document_.setUndoRedoEnabled(false);
}

void IcalDayTextMaker::make(const QString& timeLabel, const IcalItemTexts& texts, QString& rtf,
                            QString& plain) {
    // The document is shared by every call, so each text starts from an empty one.
    document_.clear();
    document_.setDefaultFont(font_);
    QTextCursor cursor(&document_);
    QTextCharFormat normal;
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    cursor.setCharFormat(normal);

    bool firstBlock = true;
    // Each block after the first opens a new paragraph in the normal format, so the heading's bold
    // does not carry into the next line.
    auto line = [&](const QString& text, const QTextCharFormat& format) {
        if (!firstBlock)
            cursor.insertBlock(QTextBlockFormat(), normal);
        firstBlock = false;
        cursor.insertText(text, format);
    };
    auto heading = [&](const QString& summaryLine) {
        if (!firstBlock)
            cursor.insertBlock(QTextBlockFormat(), normal);
        firstBlock = false;
        // With summary "Dentist" and label "9:00", the heading reads "9:00 Dentist" with only
        // "Dentist" bold. With no summary, the label stands alone, with no trailing space.
        if (!timeLabel.isEmpty())
            cursor.insertText(summaryLine.isEmpty() ? timeLabel : timeLabel + u' ', normal);
        if (!summaryLine.isEmpty())
            cursor.insertText(summaryLine, bold);
    };
    auto location = [&] {
        if (!texts.location.trimmed().isEmpty())
            for (const QString& l : texts.location.split(u'\n'))
                line(l, normal);
    };

    const QString summary = QString(texts.summary).replace(u'\n', u' ').trimmed();
    const QStringList description =
        texts.description.isEmpty() ? QStringList() : texts.description.split(u'\n');
    // Summary "Meeting" and description "Meeting\nRoom 4" give a bold "Meeting", then the
    // location, then "Room 4". Only the first matching line becomes the heading; a later identical
    // line stays normal.
    if (!summary.isEmpty() && FirstLine(texts.description) == summary) {
        bool headingDone = false;
        for (const QString& l : description) {
            if (!headingDone && l.trimmed() == summary) {
                heading(l);
                location();
                headingDone = true;
            } else {
                line(l, normal);
            }
        }
    } else {
        // With neither summary nor time there is no heading, and the text starts with the
        // location.
        if (!summary.isEmpty() || !timeLabel.isEmpty())
            heading(summary);
        location();
        for (const QString& l : description)
            line(l, normal);
    }
    rtf = QString::fromLatin1(RtfWriter::write(document_));
    // The plain text comes from the RTF itself, so search sees exactly what the cell shows.
    plain = RtfPlainText::toPlainText(rtf);
}

bool IcalReadToDo(icalcomponent* component, IcalTimes& times, const IcalImportOptions& options,
                  IcalSkipLog& skips, QSet<QString>& seenUids, IcalImportedToDo& out) {
    const IcalItemTexts texts = IcalReadTexts(component);
    auto skip = [&](IcalSkipReason reason, const QString& detail = {}) {
        skips.add(reason, texts.uid, texts.summary, detail);
        return false;
    };
    // Size is checked before duplicates, so an oversized task leaves its UID unrecorded.
    if (texts.size() > options.limits.maxTextChars)
        return skip(IcalSkipReason::TooLarge, QStringLiteral("%1 characters").arg(texts.size()));
    // A repeating task appears once in the list, however many of its
    // instances the file carries.
    if (seenUids.contains(texts.uid))
        return skip(IcalSkipReason::Duplicate);
    // A cancelled task is skipped without recording its UID, so a later task with that UID can
    // still be taken.
    if (icalcomponent_get_status(component) == ICAL_STATUS_CANCELLED)
        return skip(IcalSkipReason::Cancelled);

    ToDoItem item;
    // The short description is one line of the list.
    item.ShortDesc = texts.summary.simplified();
    if (item.ShortDesc.isEmpty())
        item.ShortDesc = FirstLine(texts.description);
    if (item.ShortDesc.isEmpty())
        return skip(IcalSkipReason::NoText);
    item.LongDesc = texts.description;
    // The location goes above the description, separated by a newline.
    if (!texts.location.trimmed().isEmpty())
        item.LongDesc =
            item.LongDesc.isEmpty() ? texts.location : texts.location + u'\n' + item.LongDesc;

    if (icalproperty* due = icalcomponent_get_first_property(component, ICAL_DUE_PROPERTY)) {
        const IcalMoment m = times.read(due);
        switch (m.kind) {
        case IcalMoment::Kind::Illegal:
            return skip(IcalSkipReason::IllegalDate, m.detail);
        case IcalMoment::Kind::UnknownZone:
            // The day as written: a zone moves a due date by a day at most.
            item.FDate = m.date;
            break;
        case IcalMoment::Kind::Date:
            item.FDate = m.date;
            break;
        case IcalMoment::Kind::Missing:
            break;
        default:
            // A zoned or UTC due time is moved into the user's zone before its date is taken.
            item.FDate = IcalUserTime(m, options.zone).date();
        }
        // A time late on the last day of the last year in another zone
        // falls on a day no date can carry.
        if (item.FDate.isValid() &&
            (item.FDate.year() < kFirstYear || item.FDate.year() > kLastYear))
            return skip(IcalSkipReason::IllegalDate, item.FDate.toString(Qt::ISODate));
    } else if (const QString unreadable = UnreadableValue(component, "DUE");
               !unreadable.isEmpty()) {
        return skip(IcalSkipReason::IllegalDate, unreadable);
    }

    // Without a PRIORITY property, 0 is passed to IcalPriority::ToToDo.
    int priority = 0;
    if (icalproperty* p = icalcomponent_get_first_property(component, ICAL_PRIORITY_PROPERTY))
        priority = icalproperty_get_priority(p);
    item.Priority = IcalPriority::ToToDo(priority);

    int percent = 0;
    if (icalproperty* p =
            icalcomponent_get_first_property(component, ICAL_PERCENTCOMPLETE_PROPERTY))
        percent = icalproperty_get_percentcomplete(p);
    // Any one of status COMPLETED, a COMPLETED property or 100 percent marks the task done.
    item.Complete =
        icalcomponent_get_status(component) == ICAL_STATUS_COMPLETED ||
        icalcomponent_get_first_property(component, ICAL_COMPLETED_PROPERTY) != nullptr ||
        percent >= 100;

    // Recorded only here, once the task is accepted.
    seenUids.insert(texts.uid);
    out.item = std::move(item);
    out.uid = texts.uid;
    return true;
}
