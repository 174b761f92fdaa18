#pragma once

#include <QString>

namespace kvl {

class AppContext;

// The program's registry lives in its settings file: a key path such as
// "SOFTWARE\Microsoft\Shared Tools\MSINFO" is a settings group, a value name a key in it.
QString registryGroup(const QString &keyPath);

// Reads a string value. Returns the empty text when the settings cannot be read at all;
// throws KvlError when the value does not exist.
QString readRegistryString(const AppContext &context, const QString &keyPath, const QString &valueName);

// Sets a string value, creating its key when missing. Throws KvlError when it cannot be stored.
void writeRegistryString(const AppContext &context, const QString &valueName, const QString &text,
                         const QString &keyPath);

} // namespace kvl
