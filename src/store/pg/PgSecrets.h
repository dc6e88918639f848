#pragma once

#include <QString>
#include <QStringList>

// A server address may carry a password (`postgresql://user:secret@host/db`,
// `?password=`, `password=` in the keyword form). The program shows and
// records addresses and server messages, never passwords: every text that
// leaves the server layer goes through these.

// The passwords an address holds, as written and as decoded.
QStringList PasswordsInAddress(const QString& address);

// The address without its passwords, fit to be shown ("postgresql://ann@host/db").
QString AddressWithoutPassword(const QString& address);

// `text` with every occurrence of each secret replaced, for messages of
// libpq that echo the address they were given.
QString ScrubSecrets(QString text, const QStringList& secrets);
