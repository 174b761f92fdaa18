/*
 * Builds the "Platform : " line from Qt's kernel type: four known kernels get a fixed name, and
 * any other kernel falls back to Qt's pretty product name.
 */
#include "AppInfo.h"

#include <QSysInfo>

namespace kvl {

QString platformText()
{
    const QString kernel = QSysInfo::kernelType();
    QString name;
    if (kernel == QLatin1String("linux"))
        name = QStringLiteral("Linux");
    else if (kernel == QLatin1String("freebsd"))
        name = QStringLiteral("FreeBSD");
    else if (kernel == QLatin1String("darwin"))
        name = QStringLiteral("macOS");
    else if (kernel == QLatin1String("winnt"))
        name = QStringLiteral("Microsoft Windows");
    else
        name = QSysInfo::prettyProductName();
    return QStringLiteral("Platform : ") + name;
}

} // namespace kvl
