/*
 * Registers Qt font substitutions: Comic Sans MS tries Comic Neue, then Liberation Sans; MS Sans
 * Serif tries Liberation Sans.
 */
#include "controls/FontSubstitutes.h"

#include <QFont>
#include <QStringList>

void InstallFontSubstitutes() {
    const QString sans = QStringLiteral("Liberation Sans");
    QFont::insertSubstitutions(QStringLiteral("Comic Sans MS"),
                               {QStringLiteral("Comic Neue"), sans});
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"), {sans});
}
