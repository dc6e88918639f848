#pragma once

#include <QString>

#include <cstddef>

// How much work and memory one password hash costs. The program uses the
// interactive limits (a check takes a fraction of a second, all a password
// prompt may take); tests make cheap hashes through their own setting, so
// that the suite does not spend minutes hashing.
struct PasswordHashCost {
    unsigned long long Operations;
    std::size_t Memory;

    static PasswordHashCost Interactive();
    // The least the hash allows: for tests only, never for a stored password.
    static PasswordHashCost Cheapest();
};

// Passwords are kept only as hash strings (Argon2id through libsodium); the
// typed text is never stored or shown. An empty stored text means "no
// password".
QString HashPassword(const QString& password, const PasswordHashCost& cost);
// True when `typed` is the password whose hash is `stored`. A stored text that
// is not a hash string was not written by this program (a file set up by
// hand): it is compared as it stands, so its owner is not locked out, and the
// next save of the settings replaces it by a hash.
bool PasswordMatches(const QString& stored, const QString& typed);
bool IsPasswordHash(const QString& stored);
