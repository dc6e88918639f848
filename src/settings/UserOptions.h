#pragma once

#include "settings/KeyPreviewDialog.h"

#include <array>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class RichTextBox;

// User Setup. Created once at start and kept hidden between showings: its
// controls hold the settings of the open calendar (filled whenever settings
// are applied) and the program-wide settings read at start, and other parts
// of the program read them from here.
class UserOptions : public KeyPreviewDialog {
    Q_OBJECT
public:
    explicit UserOptions(QWidget* parent = nullptr);

    // Tab 0, " User Preferences".
    QLineEdit* Text13 = nullptr;         // Setup/Purge password
    QLineEdit* Text14 = nullptr;         // calendar password
    QLineEdit* Text15 = nullptr;         // waiting time, seconds
    QComboBox* Combo1 = nullptr;         // default font name (the screen fonts)
    QComboBox* Combo2 = nullptr;         // default font size
    QCheckBox* Check1 = nullptr;         // Bold
    QCheckBox* Check2 = nullptr;         // Italic
    QCheckBox* Check3 = nullptr;         // Underline
    QCheckBox* Check4 = nullptr;         // Strikethru
    QLineEdit* Text6 = nullptr;          // "Color"
    QLineEdit* Text7 = nullptr;          // its background is the default text colour
    RichTextBox* RichTextBox1 = nullptr; // sample of the default font
    QCheckBox* Check5 = nullptr;         // Shared or Network
    QLineEdit* Text8 = nullptr;          // Default Database File
    QPushButton* Command3 = nullptr;     // Browse
    QCheckBox* Check6 = nullptr;         // Show Summary Sheet
    QCheckBox* Check7 = nullptr;         // Sunday - 1st Day in Month View
    QCheckBox* Check8 = nullptr;         // Minimize to System Tray
    QCheckBox* Check9 = nullptr;         // Only Current Data in Month View
    QLineEdit* Text17 = nullptr;         // Right Margin, "###%"
    // The spinner UpDown1 beside Text17: its up and down arrows.
    QToolButton* UpDown1Up = nullptr;
    QToolButton* UpDown1Down = nullptr;
    // "Remove" beside each password box: the way to take a password away,
    // since an empty box keeps the stored one (the boxes never show it).
    QCheckBox* RemoveSetupPassword = nullptr;
    QCheckBox* RemoveCalendarPassword = nullptr;

    // Tab 1, "Calendar Titles": menu title, form caption and font sample of
    // each page; tab 2, "Tasks": the same for each task.
    std::array<QLineEdit*, 10> Text1{};
    std::array<QLineEdit*, 10> Text2{};
    std::array<QLineEdit*, 10> Text9{};
    std::array<QLineEdit*, 10> Text3{};
    std::array<QLineEdit*, 10> Text4{};
    std::array<QLineEdit*, 10> Text5{};

    QTabWidget* SSTab1 = nullptr;
    QPushButton* Command1 = nullptr; // &OK
    QPushButton* Command2 = nullptr; // &Cancel

    // Text colour of a sample box and background of a colour box, as desktop
    // colour numbers.
    static void SetTextColor(QLineEdit* box, qint32 color);
    static qint32 TextColor(const QLineEdit* box);
    static void SetBackColor(QLineEdit* box, qint32 color);
    static qint32 BackColor(const QLineEdit* box);

private:
    QWidget* BuildPreferencesTab();
    // The rows of the page or task tab and the names of their controls.
    struct TitleRows {
        std::array<QLineEdit*, 10>* titles;
        std::array<QLineEdit*, 10>* captions;
        std::array<QLineEdit*, 10>* samples;
    };
    struct TitleNames {
        const char* title;
        const char* caption;
        const char* sample;
    };
    QWidget* BuildTitlesTab(const QString& menuHead, const QString& captionHead,
                            const QString& fontHead, TitleRows rows, TitleNames names);
};
