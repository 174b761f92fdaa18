#pragma once

#include "store/DBCreate.h"
#include "store/Database.h"
#include "store/RecordSet.h"

#include <QStringList>
#include <QTemporaryDir>

#include <functional>

namespace kvl::test {

// The error number that the call throws; 0 when it succeeds.
inline int errorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const KvlError &e) {
        return e.number();
    }
    return 0;
}

// A temporary folder in which category databases are made through the schema editor.
class StoreFixture
{
public:
    QString file(const QString &name = QStringLiteral("Hand")) const
    {
        return m_dir.path() + QLatin1Char('/') + name + QStringLiteral(".mdb");
    }

    // A database file holding one table with the given columns and rows of values.
    QString makeTable(const QString &table, const QStringList &columns, const QList<QStringList> &rows = {},
                      const QString &name = QStringLiteral("Hand")) const
    {
        const QString path = file(name);
        DBCreate dbc;
        if (!QFile::exists(path)) {
            dbc.StartCreating(path);
            dbc.endCreating();
        }
        dbc.startEditing(path);
        dbc.createNewTable(table);
        for (const QString &c : columns)
            dbc.appendField(c);
        dbc.update();
        Database db(path);
        RecordSet rs;
        rs.openTable(db, table);
        for (const QStringList &values : rows) {
            FieldValues v;
            for (int i = 0; i < values.size(); ++i)
                v.append({columns[i], values[i]});
            rs.addNew(v);
        }
        return path;
    }

    // Every row of a table in stored order, each as its values joined by "|" (NULL as "<null>").
    static QStringList rowsOf(const QString &path, const QString &table)
    {
        Database db(path);
        RecordSet rs;
        rs.openTable(db, table);
        QStringList rows;
        for (int r = 0; r < rs.recordCount(); ++r) {
            QStringList values;
            for (int c = 0; c < rs.fieldCount(); ++c) {
                const QVariant v = rs.valueAt(r, c);
                values << (v.isNull() ? QStringLiteral("<null>") : v.toString());
            }
            rows << values.join(QLatin1Char('|'));
        }
        return rows;
    }

private:
    QTemporaryDir m_dir;
};

} // namespace kvl::test
