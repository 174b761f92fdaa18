#include "KvlError.h"

#include <cerrno>
#include <cstring>

namespace kvl {

// Built on the first call and cached in the mutable m_what, so the pointer stays valid for as long
// as the error does.
const char *KvlError::what() const noexcept
{
    if (m_what.isEmpty())
        m_what = reportText().toUtf8();
    return m_what.constData();
}

QString KvlError::reportText() const
{
    return QStringLiteral("Error Number : %1\r\nError Description : %2").arg(m_number).arg(m_description);
}

void throwErrno(const QString &what)
{
    // Saved first, before the string calls can change errno.
    const int err = errno;
    throw KvlError(err, QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(std::strerror(err))));
}

} // namespace kvl
