/*
 * Hashes passwords into libsodium's Argon2id strings and checks typed passwords against them.
 * Stored text without the $argon2 prefix is compared as plain text instead.
 */
#include "store/Passwords.h"

#include <sodium.h>

namespace {

bool SodiumReady() {
    // sodium_init is safe to call more than once and from any thread.
    return sodium_init() >= 0;
}

} // namespace

PasswordHashCost PasswordHashCost::Interactive() {
    return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

PasswordHashCost PasswordHashCost::Cheapest() {
    return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN};
}

QString HashPassword(const QString& password, const PasswordHashCost& cost) {
    // An empty password or a library that failed to start gives an empty string, which stands for
    // no password.
    if (password.isEmpty() || !SodiumReady())
        return {};
    const QByteArray utf8 = password.toUtf8();
    char hash[crypto_pwhash_STRBYTES];
    // The check later costs what the hash cost: its limits are in the string.
    if (crypto_pwhash_str(hash, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                          cost.Operations, cost.Memory) != 0)
        return {};
    // The hash string is plain ASCII, so Latin-1 reads it unchanged.
    return QString::fromLatin1(hash);
}

bool IsPasswordHash(const QString& stored) {
    return stored.startsWith(QLatin1String("$argon2"));
}

bool PasswordMatches(const QString& stored, const QString& typed) {
    if (!IsPasswordHash(stored))
        return !stored.isEmpty() && stored == typed;
    if (!SodiumReady())
        return false;
    const QByteArray hash = stored.toLatin1();
    const QByteArray utf8 = typed.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), utf8.constData(),
                                    static_cast<unsigned long long>(utf8.size())) == 0;
}
