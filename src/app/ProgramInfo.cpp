/*
 * Formats the version text from the major, minor and revision numbers.
 */
#include "app/ProgramInfo.h"

#include "app/Version.h"

QString ProgramInfo::VersionText() {
    // Each arg fills the lowest remaining placeholder, so %1 gets Major.
    return QStringLiteral("Version %1. %2. %3")
        .arg(ProgramVersion::Major)
        .arg(ProgramVersion::Minor)
        .arg(ProgramVersion::Revision);
}
