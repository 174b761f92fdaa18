#pragma once

#include <QString>

namespace kvl {

class AppContext;

// The program's access password in its settings: an argon2id hash string (PasswordHash.h)
// under the key path and value name below, never the password itself.
QString passwordKeyPath();   // SOFTWARE\Classes\CLSID\{01P12-RGFM-QJU4-4439-1OJ9UI6-DHY01}\ProgID
QString passwordValueName(); // P1R4G6

// True when a password has been chosen: the stored value is a valid hash. A missing value,
// settings that cannot be read and a stored value that is not a valid hash all mean that no
// password is set, so the user is asked to choose one.
bool isPasswordSet(const AppContext &context);

// True when the typed text is the stored password, exactly (every character, letter case
// included). A stored value that is not a valid hash matches nothing. Throws KvlError when no
// value is stored at all.
bool isCorrectPassword(const AppContext &context, const QString &typed);

// Stores the hash of a new password in place of the old one and keeps the settings file private
// to the user. Throws KvlError when the hash cannot be made or stored; the stored password is
// then the old one.
void storePassword(const AppContext &context, const QString &password);

} // namespace kvl
