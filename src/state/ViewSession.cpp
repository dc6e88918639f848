/*
 * Translates view kinds to and from the names kept in the program's files through one table. It
 * also derives the checked View menu item and the navigation buttons' style from the view on show.
 * Show and ShowShift store a new state and emit viewChanged only when it differs, so listeners
 * refresh once per real change.
 */
#include "state/ViewSession.h"

namespace {

struct NamedView {
    ViewKind kind;
    const char* name;
};
// Summary and None have no entry, so ViewKindName returns an empty string for them. The lookup
// compares exactly, so "TwoWeeks" or "oneweek" reads back as None.
constexpr NamedView kNames[] = {{ViewKind::OneWeek, "OneWeek"},
                                {ViewKind::TwoWeeks, "TwoWeek"},
                                {ViewKind::Month, "Month"},
                                {ViewKind::Year, "Year"},
                                {ViewKind::DayToDo, "ToDo"}};

} // namespace

QString ViewKindName(ViewKind kind) {
    for (const NamedView& view : kNames)
        if (view.kind == kind)
            return QLatin1String(view.name);
    return {};
}

ViewKind ViewKindFromName(const QString& name) {
    for (const NamedView& view : kNames)
        if (name == QLatin1String(view.name))
            return view.kind;
    return ViewKind::None;
}

int ViewSession::MenuIndex() const {
    switch (shown_) {
    case ViewKind::OneWeek:
    case ViewKind::Summary:
        return 0;
    case ViewKind::TwoWeeks:
        return 1;
    case ViewKind::Month:
        return 2;
    case ViewKind::Year:
        return 3;
    case ViewKind::DayToDo:
        return 4;
    case ViewKind::None:
        break;
    }
    return -1;
}

NavigationStyle ViewSession::Navigation() const {
    switch (shown_) {
    case ViewKind::DayToDo:
        return NavigationStyle::Day;
    case ViewKind::Month:
        return NavigationStyle::Month;
    case ViewKind::Year:
        return NavigationStyle::Year;
    default:
        return NavigationStyle::Week;
    }
}

void ViewSession::Show(ViewKind kind) {
    if (kind == shown_)
        return;
    shown_ = kind;
    emit viewChanged();
}

void ViewSession::ShowShift(ShiftButtonState shift) {
    if (shift == shift_)
        return;
    shift_ = shift;
    emit viewChanged();
}
