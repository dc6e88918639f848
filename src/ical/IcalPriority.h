#pragma once

#include <algorithm>

// The ToDo list's priorities 1 (highest) to 5 and iCalendar's 1 (highest) to
// 9, where 0 means none was given.
namespace IcalPriority {

// 1, 2, 3, 4, 5 -> 1, 3, 5, 7, 9.
constexpr int FromToDo(int priority) {
    return 2 * std::clamp(priority, 1, 5) - 1;
}

// 1-2 -> 1, 3-4 -> 2, 5 -> 3, 6-7 -> 4, 8-9 -> 5: symmetric around iCalendar's
// "medium" 5, and each of ours comes back as itself. An item without a
// priority (0, or a value outside the range) gets the middle one, so it
// sorts neither above nor below the items whose priority was chosen.
inline constexpr int kUnstatedToDoPriority = 3;
constexpr int ToToDo(int priority) {
    constexpr int kMap[10] = {kUnstatedToDoPriority, 1, 1, 2, 2, 3, 4, 4, 5, 5};
    return priority < 1 || priority > 9 ? kUnstatedToDoPriority : kMap[priority];
}

} // namespace IcalPriority
