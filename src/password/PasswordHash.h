#pragma once

#include <QString>

namespace kvl {

// The access password is kept only as an argon2id hash string ("$argon2id$v=19$m=...,t=...,p=1$salt$hash"),
// made with a fresh random salt each time. Every character of the password counts, letter case
// included; the text is hashed as UTF-8 in Unicode normal form C, so an accented letter typed
// precomposed or as letter plus accent is the same password.

// True when two typed texts are the same password (compared in normal form C, as hashed).
bool isSamePassword(const QString &first, const QString &second);

// The hash string of a password (interactive limits). Throws KvlError when no hash can be made
// (the library cannot start or the memory it needs is not there).
QString hashPassword(const QString &password);

// True when the text is an argon2id hash string the library can check a password against.
bool isPasswordHash(const QString &stored);

// True when the password matches the hash string. A stored text that is not a valid hash
// never matches anything, the empty password included.
bool verifyPassword(const QString &stored, const QString &password);

} // namespace kvl
