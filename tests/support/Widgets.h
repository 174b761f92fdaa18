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
template<typename T = QWidget> T *child(const QObject &owner, const QString &name)
{
    if (auto *found = owner.findChild<T *>(name))
        return found;
    const QString missing = QStringLiteral("%1 has no %2 called \"%3\".")
                                .arg(owner.objectName(), QString::fromLatin1(T::staticMetaObject.className()), name);
    qCritical("%s", qPrintable(missing));
    throw std::logic_error(missing.toStdString());
}

template<typename T = QWidget> T *child(const QObject *owner, const QString &name)
{
    return child<T>(*owner, name);
}

// A control array: the children named by pattern ("ChkFlds_%1", "Label1(%1)") with the index
// from first up to the first one missing, in index order.
template<typename T = QWidget> QList<T *> controlArray(const QObject &owner, const QString &pattern, int first = 0)
{
    QList<T *> items;
    for (int i = first;; ++i) {
        T *item = owner.findChild<T *>(pattern.arg(i));
        if (!item)
            return items;
        items << item;
    }
}

} // namespace kvl::test
