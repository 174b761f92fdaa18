#include "PaperBackup.h"

#include "FileBackup.h"
#include "common/AppPaths.h"
#include "common/FileAttributes.h"
#include "common/KvlError.h"
#include "common/SafeFiles.h"
#include "common/Services.h"
#include "output/Document.h"
#include "output/OutputFiles.h"
#include "output/PrintLayouts.h"
#include "output/RtfWriter.h"
#include "store/CategoryLayout.h"
#include "store/Database.h"
#include "store/RecordSet.h"

#include <QDir>
#include <QFileInfo>

namespace kvl {

namespace {

// Names of the walk that become folder or file names; the prefix keeps an odd one visible.
QString folderName(const QString &name)
{
    return safeFileName(name, QStringLiteral("Category"));
}

// A document path not yet taken in the folder: two tables whose names were made safe alike both
// keep their document.
QString newDocumentPath(const QString &folder, const QString &table)
{
    const QString stem = folder + QLatin1Char('/') + folderName(table);
    QString path = stem + QStringLiteral(".doc");
    for (int n = 2; QFileInfo::exists(path) || QFileInfo(path).isSymLink(); ++n)
        path = stem + QStringLiteral(" (%1).doc").arg(n);
    return path;
}

KvlError readFailureOf(const QString &database, const KvlError &error)
{
    return KvlError(error.number(), QStringLiteral("The category database \"%1\" could not be read: %2")
                                        .arg(QDir::toNativeSeparators(database), error.description()));
}

class PaperBackupWalk
{
public:
    PaperBackupWalk(QString paperFolder, const ReadFailure &readFailure)
        : m_paper(std::move(paperFolder)), m_readFailure(readFailure)
    {}

    // Every category database directly in the folder, then its subfolders, depth first.
    void startBackup(const QString &folder)
    {
        const QDir dir(folder);
        const QString main = folderName(dir.dirName());
        const auto files = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::NoSort);
        for (const QFileInfo &fi : files) {
            if (!isDatabaseFile(fi.filePath()))
                continue;
            const QString name = fi.fileName();
            const QString documents =
                m_paper + QLatin1Char('/') + main + QLatin1Char('/') + folderName(name.left(name.size() - 4));
            makePrivateFolder(documents);
            performBackup(fi.absoluteFilePath(), documents);
        }
        const auto folders =
            dir.entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::NoSort);
        for (const QFileInfo &fi : folders) {
            if (!kfs::isSetAside(fi.fileName()))
                startBackup(fi.absoluteFilePath());
        }
    }

    int written() const { return m_written; }

private:
    // One connection for the whole database; a database that cannot be read is reported and the
    // rest of it left, a document that cannot be written stops the walk.
    void performBackup(const QString &database, const QString &documents)
    {
        try {
            Database db(database);
            const QStringList tables = db.tables();
            for (const QString &table : tables) {
                RecordSet records;
                records.openTable(db, table);
                const QStringList fields = paperBackupFields(records.fieldNames());
                const QString path = newDocumentPath(documents, table);
                if (fields.isEmpty()) {
                    // Nothing to list: the heading alone.
                    saveDocument(table, TableRows(DocTable()), path);
                } else {
                    saveDocument(table, ReadRows(PrintedList(ListLayout::InColumns, fields, records)), path);
                }
            }
        } catch (const WriteFailure &failure) {
            throw failure.error;
        } catch (const RecordsUnread &failure) {
            if (m_readFailure)
                m_readFailure(readFailureOf(database, failure.error));
        } catch (const KvlError &error) {
            if (m_readFailure)
                m_readFailure(readFailureOf(database, error));
        }
    }

    struct WriteFailure
    {
        KvlError error;
    };
    struct RecordsUnread
    {
        KvlError error;
    };

    // The rows of a category's document, telling a failure to read the records from one to
    // write the document as the rows are written.
    class ReadRows : public DocRows
    {
    public:
        explicit ReadRows(PrintedList &&rows) : m_rows(std::move(rows)) {}
        int columns() const override { return m_rows.columns(); }
        bool outsideBorders() const override { return m_rows.outsideBorders(); }
        bool hasPictures() const override { return m_rows.hasPictures(); }
        bool walk(DocWalk why, const RowSink &onRow) const override
        {
            try {
                return m_rows.walk(why, [&](const QVector<DocCell> &cells) {
                    try {
                        return onRow(cells);
                    } catch (const KvlError &error) {
                        throw WriteFailure{error};
                    }
                });
            } catch (const KvlError &error) {
                throw RecordsUnread{error};
            }
        }

    private:
        PrintedList m_rows;
    };

    void saveDocument(const QString &heading, const DocRows &rows, const QString &path)
    {
        try {
            saveRtf(heading, rows, path);
        } catch (const KvlError &error) {
            throw WriteFailure{error};
        }
        ++m_written;
    }

    QString m_paper;
    const ReadFailure &m_readFailure;
    int m_written = 0;
};

} // namespace

QString paperBackupFolderOf(const Drive &drive)
{
    return folderAtRootOf(drive, QStringLiteral("KVLPBackup"));
}

QStringList paperBackupFields(const QStringList &tableFields)
{
    QStringList fields = tableFields;
    removeFromCollection(fields, QStringLiteral("Quantity Measurement"));
    removeFromCollection(fields, QStringLiteral("Price List"));
    removeFromCollection(fields, QStringLiteral("Picture"));
    return fields;
}

int writePaperBackup(const QString &dataFolder, const QString &paperFolder, const ReadFailure &readFailure)
{
    PaperBackupWalk walk(paperFolder, readFailure);
    const auto mains =
        QDir(dataFolder)
            .entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::NoSort);
    for (const QFileInfo &fi : mains) {
        if (!kfs::isSetAside(fi.fileName())) // a deleted category's folder waiting to be removed
            walk.startBackup(fi.absoluteFilePath());
    }
    return walk.written();
}

bool makePaperBackup(Services &services, const AppPaths &paths, const QString &paperFolder)
{
    // A run that was stopped during its swap left the whole old paper backup aside: it is the backup.
    fileStep([&] { kfs::settleReplacement(paperFolder); });
    const QFileInfo existing(paperFolder);
    if (existing.exists() || existing.isSymLink()) {
        if (services.message(QStringLiteral("Backup already exists.Do you want to replace it?"),
                             QStringLiteral("Backup Exists"), MsgIcon::Exclamation, MsgButtons::YesNo,
                             1) != MsgAnswer::Yes)
            return false;
    }
    // The old documents stay until the new ones are all written.
    writeFolderBeside(paperFolder, [&](const QString &newFolder) {
        makePrivateFolder(newFolder);
        writePaperBackup(paths.dataFolder(), newFolder,
                         [&](const KvlError &error) { services.errorReport(error); });
    });
    services.message(QStringLiteral("The paper backup has been completed successfully."),
                     QStringLiteral("Paper Backup Successfull"), MsgIcon::Exclamation);
    return true;
}

} // namespace kvl
