#pragma once

#include "store/DayEntries.h"

#include <QDate>

#include <array>
#include <span>

struct AppState;
class QTextDocument;

// The summary's day texts: what every calendar page holds for a day, each
// page's text under its caption. The summary tab and the printed summary
// page compose them by this one rule.

// Each open page's stored texts of `dates`, one read per page; a page not
// open has no texts (and an ok status).
std::array<DayTexts, 10> ReadSummaryTexts(AppState& state, std::span<const QDate> dates);

// Appends day `day` (an index into the dates read) of `pages` to `doc`: in
// page order, every page that has a text that day, its caption and "..." in
// bold 10 point of the marked-date colour on a line of its own, then its
// text.
void ComposeSummaryDay(QTextDocument& doc, const AppState& state,
                       const std::array<DayTexts, 10>& pages, std::size_t day);
