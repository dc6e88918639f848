#pragma once

#include "ical/IcalImport.h"
#include "ical/IcalTime.h"

#include <QHash>
#include <QSet>
#include <QTextDocument>

#include <memory>
#include <vector>

// Private to src/ical: the steps of an import, shared by its source files.

// Counts every skip and lists the first ones by name.
class IcalSkipLog {
public:
    IcalSkipLog(IcalImportResult& result, int maxListed) : result_(result), maxListed_(maxListed) {}

    void add(IcalSkipReason reason, const QString& uid, const QString& summary,
             const QString& detail = {}, bool listed = true);

private:
    IcalImportResult& result_;
    int maxListed_;
};

// The texts of an event, note or task, read from its component.
struct IcalItemTexts {
    QString uid;
    QString summary;
    QString location;
    QString description;

    qsizetype size() const { return summary.size() + location.size() + description.size(); }
    bool empty() const {
        return summary.trimmed().isEmpty() && location.trimmed().isEmpty() &&
               description.trimmed().isEmpty();
    }
};

// Reads summary, location, description and UID (one made from the content
// when the component has none, so that it is the same at the next import).
IcalItemTexts IcalReadTexts(icalcomponent* component);

// Makes the RTF of one day of an event: the time (when it has one), the
// summary in bold, the location and the description below. A description
// that starts with the summary (as the program's own export writes a day's
// note) is not repeated under it: its first line is the summary, made bold.
class IcalDayTextMaker {
public:
    explicit IcalDayTextMaker(const QFont& font);

    void make(const QString& timeLabel, const IcalItemTexts& texts, QString& rtf, QString& plain);

private:
    QTextDocument document_;
    QFont font_;
};

// Events and notes of the whole file, grouped by UID so that the instances a
// RECURRENCE-ID moves or cancels replace those of their repetition rule, then
// expanded over the chosen days.
class IcalEventImport {
public:
    IcalEventImport(const IcalImportOptions& options, IcalImportResult& result, IcalSkipLog& skips);
    ~IcalEventImport();

    void add(icalcomponent* component, IcalTimes& times);
    void run();

private:
    struct Item;
    struct Series;
    struct Instance;

    void expand(Series& series);
    bool instances(Series& series, std::vector<Instance>& out);
    void post(const Item& item, const IcalMoment& start, const QString& key);
    enum class Read { Ok, Skipped, Outside };
    Read readTimes(Item& item);
    bool FarOutside(icalcomponent* component, const icaltimetype& start) const;
    void skip(const Item& item, IcalSkipReason reason, const QString& detail = {},
              bool listed = true);

    const IcalImportOptions& options_;
    IcalImportResult& result_;
    IcalSkipLog& skips_;
    IcalDayTextMaker maker_;
    std::vector<std::unique_ptr<Series>> series_;
    QHash<QString, Series*> byUid_;
    const Item* lastItem_ = nullptr; // the item and time label last made into a text
    QString lastLabel_;
    QString lastRtf_;
    QString lastPlain_;
    int stepsLeft_ = 0;
    int textsOfSeries_ = 0;
    bool textsFull_ = false;
};

// A VTODO as a ToDo item; false (and a skip) when it cannot be one.
bool IcalReadToDo(icalcomponent* component, IcalTimes& times, const IcalImportOptions& options,
                  IcalSkipLog& skips, QSet<QString>& seenUids, IcalImportedToDo& out);
