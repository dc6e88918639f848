/*
 * Finds which days of a year have notes, and a day's first note line, for the page on show or
 * every tab page while Summary is selected. ReadNoteMarks colours each day with the font colour of
 * the first page that has a note there; NoteFirstLine returns the first non-empty note found.
 */
#include "state/NoteMarks.h"

#include "controls/DesktopColor.h"
#include "richtext/RtfPlainText.h"
#include "state/AppState.h"
#include "store/DayEntries.h"
#include "store/NoteDays.h"

#include <vector>

namespace {

const QString kSummary = QStringLiteral("Summary");

// The pages a mark may come from, in order.
std::vector<int> MarkedSlots(const AppState& state) {
    // Summary counts pages in tab order, at most ten; PageTabCount 4 gives pages 0 to 3.
    if (state.Edit.SelectedTabCaption == kSummary) {
        std::vector<int> pages;
        for (int slot = 0; slot < std::min(state.Setup.PageTabCount, 10); ++slot)
            pages.push_back(slot);
        return pages;
    }
    // CurrentSlot 10, the database row being waited for, gives no pages.
    if (!AppState::IsPageSlot(state.Edit.CurrentSlot))
        return {};
    return {state.Edit.CurrentSlot};
}

} // namespace

// A failed page read is reported through status, the last failure winning, while the other pages
// are still read.
NoteMarkColors ReadNoteMarks(AppState& state, int year, EngineStatus* status) {
    NoteMarkColors marks;
    if (status)
        *status = EngineStatus::Ok();
    for (const int slot : MarkedSlots(state)) {
        PageTable& page = state.PageTables(slot);
        if (!page.IsOpen())
            continue;
        const NoteDays days = ReadNoteDays(page, year);
        if (!days.status.ok() && status)
            *status = days.status;
        const QColor color =
            DesktopColor::toQColor(state.Setup.PageFont[static_cast<std::size_t>(slot)].Color);
        // An earlier page keeps its colour for a day.
        for (const QDate& day : days.days)
            if (!marks.contains(day))
                marks.insert(day, color);
    }
    return marks;
}

QString NoteFirstLine(AppState& state, const QDate& date) {
    const QDate dates[] = {date};
    for (const int slot : MarkedSlots(state)) {
        PageTable& page = state.PageTables(slot);
        if (!page.IsOpen())
            continue;
        const DayTexts texts = ReadDayTexts(page, dates);
        if (texts.texts.empty() || !texts.texts.front())
            continue;
        const QString plain = RtfPlainText::toPlainText(*texts.texts.front()).trimmed();
        if (plain.isEmpty())
            continue;
        // The first line that holds something, kept short for a tool tip.
        const QString line = plain.section(QLatin1Char('\n'), 0, 0).trimmed();
        constexpr int kLongest = 120;
        // A 130-character line becomes its first 119 characters plus an ellipsis.
        return line.size() > kLongest ? line.left(kLongest - 1) + QChar(0x2026) : line;
    }
    return {};
}
