#pragma once

#include <QMainWindow>

#include <memory>

// The yardstick for the program's start: a plain Qt Widgets main window with
// a menu bar, a toolbar and `widgetCount` widgets in all, shown, doing
// nothing else (no files, no settings).
std::unique_ptr<QMainWindow> ShowBareProgram(int widgetCount);
