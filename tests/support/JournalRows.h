#pragma once

#include "store/Database.h"
#include "store/Journal.h"

#include <QFile>
#include <QList>
#include <QStringList>

namespace kvl::test {

// The stock journal's movements in a data folder in the order of booking, each as the texts of
// the columns asked for (numbers as decimalText writes them: "4", "-2.5"); none without a journal.
inline QList<QStringList> journalRows(const QString &dataFolder,
                                      const QString &columns = QStringLiteral("kind, entry, qty_before, qty_change, "
                                                                             "qty_after"))
{
    const QString file = journal::fileIn(dataFolder);
    if (!QFile::exists(file))
        return {};
    Database db(file);
    QList<QStringList> out;
    for (const auto &row : db.rows(QStringLiteral("SELECT %1 FROM movements ORDER BY id").arg(columns))) {
        QStringList texts;
        for (const QVariant &v : row)
            texts << v.toString();
        out << texts;
    }
    return out;
}

// Makes the journal of a data folder a damaged file, which every change of a Quantity must refuse.
// Gives the bytes written, to tell that nothing was written into it since.
inline QByteArray damageJournal(const QString &dataFolder)
{
    const QByteArray garbage(4096, '\x7f');
    QFile f(journal::fileIn(dataFolder));
    if (!f.open(QIODevice::WriteOnly) || f.write(garbage) != garbage.size())
        return {};
    return garbage;
}

inline QByteArray journalBytes(const QString &dataFolder)
{
    QFile f(journal::fileIn(dataFolder));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace kvl::test
