#pragma once

#include <QString>

namespace kvl {

// The product's name as the windows show it.
inline QString productName()
{
    return QStringLiteral("Korvelle");
}
inline QString versionText()
{
    return QStringLiteral("Version 1.0");
}

// "Platform : Linux": the system the program runs on.
QString platformText();

} // namespace kvl
