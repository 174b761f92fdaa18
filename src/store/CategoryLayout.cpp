/*
 * Helpers that fix how a category is stored: the default field names, the column order of a new
 * category table, the database file for a category path, path and name text helpers, and private
 * folder creation. createCategoryTable hands categoryColumns to the database editor, and its
 * update applies the whole table at once.
 */
#include "CategoryLayout.h"

#include "common/KvlError.h"
#include "store/DBCreate.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>

namespace kvl {

const QStringList &defaultFields()
{
    static const QStringList fields{
        QStringLiteral("Particulars"),
        QStringLiteral("Date"),
        QStringLiteral("Brand"),
        QStringLiteral("Bin"),
        QStringLiteral("Quantity Measurement"),
        QStringLiteral("Qty Details"),
        QStringLiteral("Price List"),
        QStringLiteral("Quantity"),
        QStringLiteral("Price"),
        QStringLiteral("Total"),
        QStringLiteral("Picture"),
    };
    return fields;
}

bool isDefaultField(const QString &name)
{
    return defaultFields().contains(name);
}

QStringList categoryColumns(const QStringList &userFields)
{
    const QStringList &d = defaultFields();
    // The user fields go between the first three defaults and the rest. With user fields Size and
    // Colour, the columns run Particulars, Date, Brand, Size, Colour, Bin and on to Picture.
    return d.mid(0, 3) + userFields + d.mid(3);
}

QString categoryDatabaseFile(const QString &categoryPath)
{
    return categoryPath + QStringLiteral(".mdb");
}

void createCategoryTable(DBCreate &dbc, const QString &table, const QStringList &userFields)
{
    dbc.createNewTable(table);
    for (const QString &field : categoryColumns(userFields))
        dbc.appendField(field);
    dbc.update();
}

QString getParentPath(const QString &text)
{
    // Both separators are searched, so either path form works. "A/B\C" is cut at the backslash and
    // gives "A/B", while "ABC" gives an empty string.
    const qsizetype cut = std::max(text.lastIndexOf(QLatin1Char('/')), text.lastIndexOf(QLatin1Char('\\')));
    return cut < 0 ? QString() : text.left(cut);
}

QString capitalizeFirst(const QString &name)
{
    if (name.isEmpty())
        return name;
    QString result = name;
    result[0] = result[0].toUpper();
    return result;
}

void makePrivateFolder(const QString &path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QStringList missing;
    // Climbs from the full path until an existing folder is met, collecting the missing ones
    // top-down so each mkdir finds its parent already made.
    for (QString p = absolute; !p.isEmpty() && !QFileInfo::exists(p); p = getParentPath(p))
        missing.prepend(p);
    for (const QString &folder : std::as_const(missing)) {
        if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST)
            throwErrno(QStringLiteral("Cannot create the folder '%1'").arg(folder));
    }
    // EEXIST is let through above, so this check is what catches a path that exists but is not a
    // folder.
    if (!QFileInfo(absolute).isDir())
        throw KvlError(KvlError::PathNotFound, QStringLiteral("Path not found: '%1'").arg(path));
}

} // namespace kvl
