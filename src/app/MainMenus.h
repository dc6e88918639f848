#pragma once

// The items of the main window's toolbar and menus by index. Commands are
// recognised by these numbers (menus) or by the button's key (toolbar), never
// by caption; the captions and shortcuts are in Calendar.cpp.

// Toolbar1, counted from 1.
namespace ToolbarButton {
inline constexpr int TitleBox = 1;       // place holder under the date box Text1
inline constexpr int ShiftSeparator = 2; // shown and hidden with Shift
inline constexpr int Shift = 3;
inline constexpr int GoBackward = 5;
inline constexpr int GoForward = 6;
inline constexpr int Refresh = 8;
inline constexpr int Lock = 9;
inline constexpr int LockSeparator = 10;
inline constexpr int Cut = 11;
inline constexpr int Copy = 12;
inline constexpr int Paste = 13;
inline constexpr int Delete = 14;
inline constexpr int Count = 15; // one more than the last index
} // namespace ToolbarButton

// mnuFile: items 0 to 11 are designed, 12 and 13 to 16 made at run time.
namespace FileItem {
inline constexpr int NewCalendar = 0;
inline constexpr int OpenCalendar = 1;
inline constexpr int RenameCalendar = 3;
inline constexpr int Print = 5;
inline constexpr int LockDatabase = 7; // the toolbar's Lock/Unlock command
inline constexpr int UnlockAllFiles = 8;
inline constexpr int UserSetup = 9;
inline constexpr int Exit = 11;
inline constexpr int RecentSeparator = 12;
inline constexpr int FirstRecent = 13;
inline constexpr int LastRecent = 16;
inline constexpr int Count = 17;
} // namespace FileItem

// mnuEditText.
namespace EditItem {
inline constexpr int InsertUnderline = 0;
inline constexpr int Cut = 2;
inline constexpr int Copy = 3;
inline constexpr int Paste = 4;
inline constexpr int Delete = 5;
inline constexpr int SelectAll = 7;
inline constexpr int FontColor = 9;
inline constexpr int RepeatingEntry = 11;
inline constexpr int SearchAndReplace = 13;
inline constexpr int PurgeData = 15;
inline constexpr int Count = 16;
} // namespace EditItem

// mnuSelectView.
namespace ViewItem {
inline constexpr int OneWeek = 0;
inline constexpr int TwoWeeks = 1;
inline constexpr int Month = 2;
inline constexpr int Year = 3;
inline constexpr int DayToDo = 4;
inline constexpr int CurrentDate = 6;
inline constexpr int Count = 7;
} // namespace ViewItem
