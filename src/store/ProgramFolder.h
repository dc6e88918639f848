#pragma once

#include <QString>

// Tidies the program folder at start: makes sure Backup and DBases exist and
// moves files of earlier versions out of the way (an older calendar list
// becomes FileList.mdb on the way, an older blank database goes to DBases).
// Every step ignores failures and the start goes on whatever happens; a file
// is only deleted once its copies are made.
void UpkeepProgramFolder(const QString& programFolder);

// Why new files cannot be made in `folder` ("it is not a folder", the
// system's reason such as "Read-only file system"); empty when they can.
QString FolderWriteProblem(const QString& folder);

// Why `folder` cannot be the program folder: it is a file, a part of its
// path is a file, or it cannot be made or written (the system's reason);
// empty when it can.
QString FolderUseProblem(const QString& folder);
