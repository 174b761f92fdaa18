// Times opening a category of 100,000 entries in the record view's record set and model, up to
// the first rows a grid shows, and in the main window as a click on its tree node opens it (grid
// filled, columns sized, first screen painted), against reading the same rows with bare SQLite
// calls; then a search, the sorts by a text field, a number and a date, and the cost of saving one
// entry. Prints the times, their ratios and the peak memory. Without a display the main window is
// drawn off screen.
//
//   kvl_bench [entries] [--sort-only]   (default 100000; --sort-only stops after the sorts)

#include "app/MainFrm.h"
#include "common/AppContext.h"
#include "common/Services.h"
#include "pictures/PictureCommands.h"
#include "search/SearchQuery.h"
#include "store/CategoryLayout.h"
#include "store/DBCreate.h"
#include "store/DataControl.h"
#include "store/Database.h"
#include "store/RecordSet.h"
#include "store/RecordSetModel.h"
#include "store/SortKeys.h"
#include "tree/CategoryTree.h"
#include "view/RecordView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeWidgetItem>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sqlite3.h>
#include <sys/resource.h>
#include <vector>

#include "BenchTools.h"
#include "BenchWindow.h"

using namespace kvl;
using namespace kvl::bench;

namespace {

const QString tableName = QStringLiteral("Bench Items");
constexpr int rounds = 7;

void buildCategory(const QString &file, int entries)
{
    DBCreate dbc;
    dbc.StartCreating(file);
    dbc.endCreating();
    dbc.startEditing(file);
    createCategoryTable(dbc, tableName, {});

    // Mixed letter case and a few accented words, as a shop's list has them.
    const char *const kinds[8] = {"Hex bolt",    "hex nut",   "Washer",        "\u00c9crou",
                                  "Spring Ring", "allen key", "\u00d6lfilter", "shelf"};
    insertEntries(file, tableName, entries, [&](int i) {
        return stockEntry(i,
                          QByteArray(kinds[i % 8]) + " M" + QByteArray::number(i % 40) + " x " + QByteArray::number(i),
                          QByteArray::number(0.5 + double((i * 7919) % 4000) / 4, 'f', 2));
    });
}

const QString mainKey = QStringLiteral("TOOLS");
const QString categoryKey = QStringLiteral("TOOLSHAND TOOLSBENCH ITEMS");

// Every entry of the category shows the same picture: a photograph-sized JPEG in the pictures
// folder, or none, so that the pane shows Default.jpg.
void setEveryPicture(const QByteArray &file, const char *picture)
{
    sqlite3 *db = nullptr;
    check(sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE, nullptr), db, "open");
    const QByteArray sql = QByteArray("UPDATE \"Bench Items\" SET \"Picture\" = '") + picture + "'";
    check(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), db, "update pictures");
    sqlite3_close(db);
}

// A 24-megapixel photograph: a gradient with some texture, so that it compresses as a real one.
bool writeLargeJpeg(const QString &path)
{
    QImage photo(6000, 4000, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(photo.scanLine(y));
        for (int x = 0; x < photo.width(); ++x) {
            const int noise = (x * 7 + y * 13 + (x ^ y)) % 23;
            line[x] = qRgb((x * 255 / photo.width() + noise) & 0xff, (y * 255 / photo.height() + noise) & 0xff,
                           ((x + y) * 255 / (photo.width() + photo.height()) + 2 * noise) & 0xff);
        }
    }
    return photo.save(path, "JPG", 90);
}

// Waits until the picture pane shows the current entry's picture, and paints it.
void waitForPicture(MainFrm &mw)
{
    while (mw.pictureCommands().pictureLoading())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    part<QLabel>(mw, "Img")->repaint();
}

// Opening the category in the main window and moves with Next, every entry showing the given
// picture. Opening: the first rows painted, and the picture shown (median of 3; closing the
// category lets go of the pictures read, so each opening reads its picture anew). A move to a
// picture not read before: how long Next holds the window, and until the picture shows (median
// of 5). Then 100 moves with Next, each until its picture shows, and 100 moves as a held scroll
// button makes them, the pane following the last.
void pictureRound(const QString &appFolder, const QByteArray &file, const char *what, const char *picture)
{
    setEveryPicture(file, picture);
    BenchWindow window(appFolder, appFolder + QStringLiteral("/settings.ini"));
    MainFrm &mw = window.mw;
    QTreeWidgetItem *mainCategory = treeNode(mw, mainKey);
    QTreeWidgetItem *category = treeNode(mw, categoryKey);
    std::vector<double> firstRows, opened, moveHeld, moveShown;
    for (int i = 0; i < 3; ++i) {
        mw.recordView().openMainData(mainCategory);
        QApplication::processEvents();
        QElapsedTimer clock;
        clock.start();
        mw.recordView().openMainData(category);
        part<QTableView>(mw, "DG1")->viewport()->repaint();
        firstRows.push_back(double(clock.nsecsElapsed()) / 1e6);
        waitForPicture(mw);
        opened.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    for (int i = 0; i < 5; ++i) {
        mw.pictureCommands().forgetPictures();
        QElapsedTimer clock;
        clock.start();
        part<QPushButton>(mw, "CmdNext")->click();
        part<QTableView>(mw, "DG1")->viewport()->repaint();
        moveHeld.push_back(double(clock.nsecsElapsed()) / 1e6);
        waitForPicture(mw);
        moveShown.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    const double moves = timeMs([&] {
        for (int i = 0; i < 100; ++i) {
            part<QPushButton>(mw, "CmdNext")->click();
            waitForPicture(mw);
        }
    });
    const double held = timeMs([&] {
        for (int i = 0; i < 100; ++i) {
            part<QPushButton>(mw, "CmdNext")->click();
            part<QTableView>(mw, "DG1")->viewport()->repaint();
            QApplication::processEvents();
        }
        waitForPicture(mw);
    });
    std::printf("%-44s %10.2f ms %10.2f ms %10.2f ms %10.2f ms %10.2f ms %10.2f ms\n", what, median(firstRows),
                median(opened), median(moveHeld), median(moveShown), moves, held);
}

// The item picture pane while moving through entries whose pictures are large photographs,
// against the same with Default.jpg.
void largePictureRounds(const QString &appFolder, const QByteArray &file)
{
    const QString pictures = appFolder + QStringLiteral("/All Categories/Tools/Pictures");
    QDir().mkpath(pictures);
    if (!writeLargeJpeg(pictures + QStringLiteral("/LARGE.JPG"))) {
        std::fprintf(stderr, "Cannot write the large picture\n");
        std::exit(2);
    }
    std::printf("\n%-44s %13s %13s %13s %13s %13s %13s\n", "item picture", "first rows", "opened", "new: Next",
                "new: shown", "100 moves", "100 held");
    pictureRound(appFolder, file, "every entry shows Default.jpg", "Not Set");
    pictureRound(appFolder, file, "every entry shows a 6000 x 4000 JPEG", "LARGE.JPG");
    setEveryPicture(file, "Not Set");
}

void saveBare(const QByteArray &file, qint64 rowid, int round)
{
    sqlite3 *db = nullptr;
    check(sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE, nullptr), db, "open");
    sqlite3_stmt *st = nullptr;
    check(sqlite3_prepare_v2(db, "UPDATE \"Bench Items\" SET \"Quantity\" = ?, \"Total\" = ? WHERE rowid = ?", -1, &st,
                             nullptr),
          db, "prepare");
    const QByteArray q = QByteArray::number(round), t = QByteArray::number(round * 12.5, 'f', 2);
    sqlite3_bind_text(st, 1, q.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, t.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(st, 3, rowid);
    check(sqlite3_step(st), db, "update");
    sqlite3_finalize(st);
    sqlite3_close(db);
}

void row(const char *what, double ours, double bare)
{
    std::printf("%-44s %10.2f ms %10.2f ms %8.2f x\n", what, ours, bare, bare > 0 ? ours / bare : 0.0);
}

} // namespace

// Steps a prepared "SELECT rowid, ..." to its end as a grid needs it: every rowid, the values of
// the first screen of rows. Finalizes the statement.
qsizetype stepBare(sqlite3_stmt *st)
{
    std::vector<qint64> rowids;
    qsizetype chars = 0;
    const int n = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW) {
        rowids.push_back(sqlite3_column_int64(st, 0));
        if (int(rowids.size()) <= shownRows)
            for (int c = 1; c < n; ++c)
                chars += sqlite3_column_bytes(st, c);
    }
    sqlite3_finalize(st);
    return chars + qsizetype(rowids.size());
}

// A search of the open category: the query of the search screen (one criterion, three display
// fields) opened in the record view with the first screen of rows read, against the same query
// stepped with bare SQLite calls (every rowid, the first rows' values). Prints one row.
void searchRound(const QString &pathWithoutMdb, const QByteArray &file)
{
    const Criteria criteria{{QStringLiteral("Brand"), QStringLiteral("Brand 5")}};
    const QStringList shown{QStringLiteral("Particulars"), QStringLiteral("Quantity"), QStringLiteral("Price")};
    const SearchQuery query = buildSearchQuery(tableName, criteria, shown);
    const QByteArray sql = query.sql.toUtf8();
    std::vector<double> ours, bare;
    for (int i = 0; i < rounds; ++i) {
        ours.push_back(timeMs([&] {
            DataControl dc;
            dc.openDBase(pathWithoutMdb);
            dc.openQuery(query.sql, query.values, tableName);
            RecordSetModel model(dc.recordSet());
            firstScreen(model, "the search found nothing");
        }));
        bare.push_back(timeMs([&] {
            sqlite3 *db = nullptr;
            check(sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE, nullptr), db, "open");
            sqlite3_stmt *st = nullptr;
            check(sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr), db, "prepare");
            const QByteArray brand = criteria.first().value.toUtf8();
            sqlite3_bind_text(st, 1, brand.constData(), int(brand.size()), SQLITE_TRANSIENT);
            stepBare(st);
            sqlite3_close(db);
        }));
    }
    row("search 1 category, first 50 rows on screen", median(ours), median(bare));
}

// Sorting the open category by a text field, by Price and by Date: the record view's sort (ordered
// as a person reads the values) up to the first screen of rows, against bare SQLite stepping the
// nearest ORDER BY it has (every rowid, the first rows' values) on a connection kept open as ours
// is. Then the ordering of the text values alone. Prints one row per field.
void sortRound(const QString &pathWithoutMdb, const QByteArray &file)
{
    struct Case
    {
        const char *what;
        QString field;
        const char *orderBy;
    };
    const Case cases[] = {
        {"sort by Particulars (text)", QStringLiteral("Particulars"), "\"Particulars\" COLLATE NOCASE"},
        {"sort by Price (number)", QStringLiteral("Price"), "CAST(\"Price\" AS REAL)"},
        {"sort by Date (DD/MM/YYYY)", QStringLiteral("Date"),
         "substr(\"Date\", 7, 4), substr(\"Date\", 4, 2), substr(\"Date\", 1, 2)"},
    };
    DataControl dc;
    dc.openDBase(pathWithoutMdb);
    dc.openRecordset(tableName);
    RecordSet *rs = dc.recordSet();
    RecordSetModel model(rs);
    sqlite3 *db = nullptr;
    check(sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READONLY, nullptr), db, "open");
    for (const Case &c : cases) {
        const QByteArray sql = QByteArray("SELECT rowid, * FROM \"Bench Items\" ORDER BY ") + c.orderBy;
        std::vector<double> ours, bare;
        for (int i = 0; i < rounds; ++i) {
            ours.push_back(timeMs([&] {
                rs->setSort(c.field);
                firstScreen(model, "the sorted table shows nothing");
            }));
            bare.push_back(timeMs([&] {
                sqlite3_stmt *st = nullptr;
                check(sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr), db, "prepare");
                stepBare(st);
            }));
        }
        row(c.what, median(ours), median(bare));
    }
    sqlite3_close(db);

    QStringList texts;
    for (int r = 0; r < rs->recordCount(); ++r)
        texts.append(rs->valueAt(r, rs->fieldIndex(QStringLiteral("Particulars"))).toString());
    std::vector<double> ordering;
    for (int i = 0; i < rounds; ++i)
        ordering.push_back(timeMs([&] { sortedOrder(texts, SortKind::Text); }));
    std::printf("%-44s %10.2f ms\n", "  of which ordering the texts", median(ordering));
    dc.close();
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int entries = 100000;
    bool sortOnly = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--sort-only") == 0)
            sortOnly = true;
        else
            entries = std::max(1, std::atoi(argv[i]));
    }

    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "Cannot make a temporary folder\n");
        return 1;
    }
    try {
        // An application folder with the category in its tree: Tools, Hand Tools, Bench Items.
        const QString appFolder = dir.path();
        QFile list(appFolder + QStringLiteral("/Config.dll"));
        if (!list.open(QIODevice::WriteOnly) || list.write("1Tools\r\n2Hand Tools\r\n3Bench Items\r\n") < 0) {
            std::fprintf(stderr, "Cannot write the category list\n");
            return 1;
        }
        list.close();
        // The item picture pane shows Default.jpg for entries without a picture.
        QImage noPicture(64, 48, QImage::Format_RGB32);
        noPicture.fill(Qt::lightGray);
        if (!noPicture.save(appFolder + QStringLiteral("/Default.jpg"), "JPG")) {
            std::fprintf(stderr, "Cannot write Default.jpg\n");
            return 1;
        }
        const QString base = appFolder + QStringLiteral("/All Categories/Tools/Hand Tools");
        makePrivateFolder(getParentPath(base));
        const QString file = categoryDatabaseFile(base);
        const QByteArray nativeFile = QFile::encodeName(file);
        std::printf("Building a category of %d entries...\n", entries);
        const double buildMs = timeMs([&] { buildCategory(file, entries); });
        std::printf("built in %.0f ms; peak memory so far %ld KiB\n\n", buildMs, peakKiB());

        std::vector<double> ours, bare;
        for (int i = 0; i < rounds; ++i) {
            bare.push_back(timeMs([&] { openBare(nativeFile, tableName, shownRows); }));
            ours.push_back(timeMs([&] { openInRecordView(base, tableName); }));
        }
        std::printf("%-44s %13s %13s %10s\n", "median of 7 rounds", "record view", "bare SQLite", "ratio");
        row("open 1 category, first 50 rows on screen", median(ours), median(bare));
        const long beforeWindow = peakKiB();
        {
            BenchWindow window(appFolder, appFolder + QStringLiteral("/settings.ini"));
            row("open it from the tree in the main window",
                median(openInMainWindow(window.mw, mainKey, categoryKey, rounds)), median(bare));
        }
        std::printf("(peak memory %ld KiB before the main window, %ld KiB after it)\n", beforeWindow, peakKiB());

        searchRound(base, nativeFile);
        sortRound(base, nativeFile);
        if (sortOnly)
            return 0;

        DataControl dc;
        dc.openDBase(base);
        dc.openRecordset(tableName);
        RecordSet *rs = dc.recordSet();
        RecordSetModel model(rs);
        const qint64 middle = rs->rowidAt(rs->recordCount() / 2);
        std::vector<double> saveOurs, saveBareMs, addOurs;
        for (int i = 0; i < rounds; ++i) {
            saveOurs.push_back(timeMs([&] {
                rs->update(middle, {{QStringLiteral("Quantity"), QString::number(i)},
                                    {QStringLiteral("Total"), QString::number(i * 12.5, 'f', 2)}});
                model.data(model.index(rs->rowOf(middle), 0)); // the grid repaints the row
            }));
        }
        dc.close(); // the bare connection below must not wait for ours
        for (int i = 0; i < rounds; ++i)
            saveBareMs.push_back(timeMs([&] { saveBare(nativeFile, middle, i); }));
        row("save one entry (update by rowid)", median(saveOurs), median(saveBareMs));

        dc.openRecordset(tableName);
        RecordSetModel model2(rs);
        for (int i = 0; i < rounds; ++i) {
            addOurs.push_back(timeMs([&] {
                FieldValues v;
                for (const QString &f : defaultFields())
                    v.append({f, QStringLiteral("x")});
                rs->addNew(v);
            }));
        }
        std::printf("%-44s %10.2f ms\n", "add one entry (insert, row appended)", median(addOurs));

        const auto walk = [rs] {
            qsizetype chars = 0;
            for (rs->moveFirst(); !rs->isEOF(); rs->moveNext())
                chars += rs->value(QStringLiteral("Total")).toString().size();
            return chars;
        };
        const long beforeWalk = peakKiB();
        std::printf("%-44s %10.2f ms\n", "walk every record, stored order", timeMs([&] { walk(); }));
        std::printf("%-44s %10.2f ms\n", "sort by Particulars",
                    timeMs([&] { rs->setSort(QStringLiteral("Particulars")); }));
        std::printf("%-44s %10.2f ms\n", "walk every record, sorted", timeMs([&] { walk(); }));
        std::printf("\npeak memory: %ld KiB before the walk, %ld KiB after it\n", beforeWalk, peakKiB());
        dc.close();
        largePictureRounds(appFolder, nativeFile);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
