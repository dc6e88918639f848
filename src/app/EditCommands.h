#pragma once

struct AppState;
struct CalendarFont;
class Dialogs;
class Ports;
class RichTextBox;

// The text commands of the Edit menu and of the toolbar's clipboard
// buttons, on the box being edited (MainCommands::EditTarget). Commands that
// change a text need the lock, as typing does: a week cell of a shared
// calendar asks the user to lock first, an edit panel takes the lock as a
// key in it would.
class EditCommands {
public:
    EditCommands(AppState& state, Dialogs& dialogs, Ports& ports);

    void Cut(RichTextBox* box);
    void Copy(RichTextBox* box);
    void Paste(RichTextBox* box);
    // Removes the selection and puts the caret at the end of the text.
    void Delete(RichTextBox* box);
    void SelectAll(RichTextBox* box);
    // The font dialog for the selection, from the last font chosen (a task
    // or a page tab presets it).
    void FontColor(RichTextBox* box);
    void InsertUnderline(RichTextBox* box);

    // True when `box` may be changed now (see above); tells the user why
    // not.
    bool MayChange(RichTextBox* box);

private:
    bool IsWeekCell(const RichTextBox* box);

    AppState& state_;
    Dialogs& dialogs_;
    Ports& ports_;
};

// Draws a rule as wide as a day column on a line of its own: as many blanks
// as fit into `rightMarginTwips` (each `spaceWidthTwips` wide), and six more,
// struck through in black, then a new line. The blanks take the format new
// text would take there (`font` at the end of the text).
// No more blanks are taken than fit on one line of `box` (and of
// `alsoShownIn`, a narrower box the text is shown in as well), so that the
// rule never wraps.
void InsertUnderline(RichTextBox& box, const CalendarFont& font, double rightMarginTwips,
                     double spaceWidthTwips, const RichTextBox* alsoShownIn = nullptr);
