#pragma once

#include <QStringList>

class Dialogs;
class RichTextBox;

// A day text written by another program may hold something PN2000 cannot
// keep when it writes the text again (RtfReader::unkept names it). Before
// such a text is changed the user is told what would be lost and may say no.
// True when the change may go ahead.
bool ConfirmUnkeptLoss(Dialogs& dialogs, const QStringList& unkept);

// Makes `box` ask through `dialogs` before the user's first change of such a
// text.
void GuardUnkeptContent(RichTextBox& box, Dialogs& dialogs);
