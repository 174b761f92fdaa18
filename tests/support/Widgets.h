#pragma once

// Screens keep their widgets to themselves; a test reaches one by the object name it carries.

#include <QDebug>
#include <QList>
#include <QObject>
#include <QString>

#include <stdexcept>

namespace kvl::test {

// The child widget or action of owner called name (searched at any depth). A missing one throws,
// so a renamed widget fails the test with its name instead of crashing on a null pointer.
template<typename T = QWidget>
T *child(const QObject &owner, const QString &name)
{
    if (auto *found = owner.findChild<T *>(name))
        return found;
    const QString missing = QStringLiteral("%1 has no %2 called \"%3\".")
                                .arg(owner.objectName(), QString::fromLatin1(T::staticMetaObject.className()), name);
    qCritical("%s", qPrintable(missing));
    throw std::logic_error(missing.toStdString());
}

template<typename T = QWidget>
T *child(const QObject *owner, const QString &name)
{
    return child<T>(*owner, name);
}

// The rows of a control array: the children of owner called name(first), name(first + 1), …
// up to the first number that is missing.
template<typename T = QWidget>
QList<T *> rows(const QObject &owner, const QString &name, int first = 1)
{
    QList<T *> found;
    for (int i = first;; ++i) {
        T *row = owner.findChild<T *>(QStringLiteral("%1(%2)").arg(name).arg(i));
        if (!row)
            return found;
        found << row;
    }
}

} // namespace kvl::test
