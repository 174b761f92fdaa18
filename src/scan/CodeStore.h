#pragma once

#include "store/ItemCode.h"
#include "store/EntryCodes.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace kvl {

class Database;

// The index of the codes of the whole data folder. The category files keep their entries' codes
// (store/EntryCodes.h); to find a code among every file at once, the data folder holds an index,
// `Codes.idx` (SQLite): every code with its file, table and entry, and the size, time and change
// count of each file as it was read. It is never the only place a code is kept: before each use the files whose
// size or time changed are read again, and an index that is missing or cannot be read is built
// anew from the files.

// An entry that holds a code: its file (relative to the data folder, "Tools/Hand.mdb"), its
// category table and its rowid.
struct CodeHolder
{
    QString file;
    QString table;
    qint64 rowid = -1;
    int pack = 1;

    // The category path as the tree shows it: "Tools \ Hand \ Pliers".
    QString categoryPath() const;
};


// The index of every code of the data folder.
class CodeIndex
{
public:
    explicit CodeIndex(QString dataFolder);
    ~CodeIndex();
    CodeIndex(const CodeIndex &) = delete;
    CodeIndex &operator=(const CodeIndex &) = delete;

    // Brings the index up to the files: reads the codes of every file that is new or changed and
    // leaves out the files that are gone. Files that cannot be read are listed in problems().
    void refresh();
    // The program wrote the category file without changing its codes (an entry's values, a stock
    // operation): the index takes the file's new size and time without reading its codes again.
    void written(const QString &filePath);
    // The entry that holds the code, as the files hold it now (see refresh); nothing when no entry
    // holds it.
    std::optional<CodeHolder> find(const QString &code);
    // Gives an entry of a category file (open on db, at filePath) a code, typed or scanned, with
    // its pack quantity: the code is checked (checkCode) and must be held by no entry of the data
    // folder. Returns why it was refused, or an empty text when the entry holds it now.
    QString give(Database &db, const QString &filePath, const QString &table, qint64 rowid, const QString &typed,
                 int pack = 1);
    // Why an entry of a category file cannot take a code as checkCode gives it: "This entry holds
    // the code X already." or who else holds it (as holderText). Empty when no entry holds it.
    // Reads the changed files first.
    QString takenFor(const QString &filePath, const QString &table, qint64 rowid, const QString &code);
    // Gives every entry of the list that holds no code a new EAN-13 code of the in-store range
    // (inStoreEan13), each following the highest in-store code of the data folder, all in one
    // transaction on db. Returns how many entries were given one.
    int giveInStoreCodes(Database &db, const QString &table, const QList<qint64> &rowids);
    // Who holds a code, as a refusal names it ("The code X is held by "Particulars" in Tools \ Hand \ Pliers."),
    // or an empty text when no entry holds it. Looks up without reading the files again (see refresh).
    QString holderText(const QString &code);
    // The Particulars of the entry that holds a code; empty when it cannot be read.
    QString particularsOf(const CodeHolder &holder) const;

    // Problems met by the last refresh: a file that could not be read, a code held by two entries
    // (the first file keeps it). Empty when there were none.
    const QStringList &problems() const { return m_problems; }

    QString indexFile() const;

private:
    void open();
    QString heldBy(const QString &code, const CodeHolder &holder) const;
    // The entry that holds a code, as the index has it now.
    std::optional<CodeHolder> lookUp(const QString &code);
    // The same when the file that holds it has not changed since the index read it; else nothing.
    std::optional<CodeHolder> lookUpUnchanged(const QString &code);
    void readFile(const QString &relative, qint64 size, qint64 modified, qint64 changes);

    QString m_dataFolder;
    std::unique_ptr<Database> m_db;
    QStringList m_problems;
};

} // namespace kvl
