/*
 * Builds the summary text: ReadSummaryTexts reads each open slot once for all dates, then
 * ComposeSummaryDay appends one day, by its index into those dates, as a heading per page in slot
 * order.
 */
#include "state/SummaryText.h"

#include "controls/DesktopColor.h"
#include "richtext/RtfReader.h"
#include "state/AppState.h"

#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

std::array<DayTexts, 10> ReadSummaryTexts(AppState& state, std::span<const QDate> dates) {
    std::array<DayTexts, 10> pages;
    for (int slot = 0; slot < 10; ++slot)
        if (state.PageTables(slot).IsOpen())
            pages[static_cast<std::size_t>(slot)] = ReadDayTexts(state.PageTables(slot), dates);
    return pages;
}

void ComposeSummaryDay(QTextDocument& doc, const AppState& state,
                       const std::array<DayTexts, 10>& pages, std::size_t day) {
    QTextCharFormat heading;
    heading.setForeground(DesktopColor::toQColor(state.Colors.MarkedDateColor));
    heading.setFontPointSize(10);
    heading.setFontWeight(QFont::Bold);
    QTextBlockFormat left;
    left.setAlignment(Qt::AlignLeft);

    QTextCursor caret(&doc);
    for (std::size_t slot = 0; slot < pages.size(); ++slot) {
        const DayTexts& page = pages[slot];
        // A page read for fewer days than `day`, or with no text that day, gets no heading.
        if (page.texts.size() <= day || !page.texts[day])
            continue;
        caret.movePosition(QTextCursor::End);
        // A text inserted as RTF leaves its last paragraph open; the next
        // page's heading starts a line of its own.
        if (!caret.atBlockStart())
            caret.insertBlock();
        caret.setBlockFormat(left);
        caret.insertText(state.Setup.PageFormCaptions[slot] + QStringLiteral("...\n\n"), heading);
        // The heading's newlines opened a new block; it is set left too and the character format
        // is reset, so the page text does not start bold in the heading colour.
        caret.setBlockFormat(left);
        caret.setCharFormat(QTextCharFormat());
        RtfReader::insert(*page.texts[day], caret);
    }
}
