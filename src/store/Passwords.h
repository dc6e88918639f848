#pragma once

#include <QString>

// Passwords are kept only as hash strings (Argon2id through libsodium); the
// typed text is never stored or shown. An empty stored text means "no
// password".
QString HashPassword(const QString& password);
// True when `typed` is the password whose hash is `stored`. A stored text that
// is not a hash string was not written by this program (a file set up by
// hand): it is compared as it stands, so its owner is not locked out, and the
// next save of the settings replaces it by a hash.
bool PasswordMatches(const QString& stored, const QString& typed);
bool IsPasswordHash(const QString& stored);
