#pragma once

#include <QString>

namespace kvl {

class AppContext;

// The program's access password: an argon2id hash string (PasswordHash.h) in the password file
// of the data folder (AppPaths::passwordFile), never the password itself. Getting past the
// prompt by changing that file takes the same access as reading the data files directly.
// The settings keep only a mark that a password was chosen, under the key path and value name
// below, so that a password file that is lost later stops the program at the prompt instead of
// offering a new password. (Earlier versions kept the hash itself there; such a value is still
// checked, and moves to the data folder once it has been answered rightly.)
QString passwordKeyPath();   // SOFTWARE\Classes\CLSID\{01P12-RGFM-QJU4-4439-1OJ9UI6-DHY01}\ProgID
QString passwordValueName(); // P1R4G6

// True when a password has been chosen: the password file exists (whatever it holds), or the
// settings say one was chosen. Only when neither holds is the user asked to choose one.
bool isPasswordSet(const AppContext &context);

// True when the typed text is the stored password, exactly (every character, letter case
// included). A stored value that is not a valid hash matches nothing. Throws KvlError when no
// value can be read: none stored, a password file that is gone or cannot be read.
bool isCorrectPassword(const AppContext &context, const QString &typed);

// Stores the hash of a new password in place of the old one, private to the user, through a
// temporary file that replaces the old one only when it is whole. Throws KvlError when the
// hash cannot be made or stored; the stored password is then the old one.
void storePassword(const AppContext &context, const QString &password);

} // namespace kvl
