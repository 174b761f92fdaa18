// kvl_output_bench: times the printed list of a category without pictures, from the record set
// to the written document, and the same list as a web page. Prints medians of seven rounds and
// the peak memory before and after. Not a test.
//
//     kvl_output_bench [entries]      (10,000 when not given)

#include "BenchTools.h"
#include "output/HtmlWriter.h"
#include "output/PrintLayouts.h"
#include "output/RtfWriter.h"
#include "store/CategoryLayout.h"
#include "store/DBCreate.h"
#include "store/DataControl.h"
#include "store/Database.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace kvl;
using namespace kvl::bench;

namespace {

const QString tableName = QStringLiteral("Bench Items");
constexpr int rounds = 7;

// Creates the category file through the schema editor, then fills it with rows through plain SQL.
void buildCategory(const QString &file, int entries)
{
    DBCreate dbc;
    dbc.StartCreating(file);
    dbc.endCreating();
    dbc.startEditing(file);
    dbc.createNewTable(tableName);
    const QStringList columns = categoryColumns({});
    for (const QString &field : columns)
        dbc.appendField(field);
    dbc.update();

    Database db(file);
    // All inserts run in one transaction, committed at the end, so the entries are written in a
    // single commit.
    Transaction t(db);
    for (int i = 0; i < entries; ++i) {
        // The table name is written out here as well as in tableName, so both must change
        // together. With no column list, the eleven values must match the table's columns. Example
        // for i = 1003: quantity 3, brand 33, bin 503, value 37.50.
        db.exec(QStringLiteral("INSERT INTO \"Bench Items\" VALUES (?,?,?,?,?,?,?,?,?,?,?)"),
                {QStringLiteral("Hex bolt M%1 x %2").arg(i % 40).arg(i), QStringLiteral("01/02/2024"),
                 QStringLiteral("Brand %1").arg(i % 97), QStringLiteral("B%1").arg(i % 500), QStringLiteral("Numbers"),
                 QStringLiteral("100:10;shelf %1").arg(i % 9), QStringLiteral("11.50;12.00;12.50;"),
                 QString::number(i % 1000), QStringLiteral("12.50"), QString::number((i % 1000) * 12.5, 'f', 2),
                 QStringLiteral("Not Set")});
    }
    t.commit();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // A missing argument gives 10,000 entries; a non-numeric or negative argument makes atoi
    // return 0 or less, and max raises it to 1.
    const int entries = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
    QTemporaryDir dir;
    // The base path has no extension: the database is created as base plus ".mdb", while openDBase
    // is given the bare base.
    const QString base = dir.filePath(QStringLiteral("Bench"));
    buildCategory(base + QStringLiteral(".mdb"), entries);

    DataControl dc;
    dc.openDBase(base);
    dc.openRecordset(tableName);
    QStringList fields = dc.recordSet()->fieldNames();
    // Dropping the Picture field is what makes this the list without pictures.
    fields.removeAll(QStringLiteral("Picture"));
    std::printf("printed list of %d entries, %lld fields, no pictures\n", entries, qlonglong(fields.size()));
    const long before = peakKiB();

    std::vector<double> build, rtf, html;
    qint64 rtfBytes = 0, htmlBytes = 0;
    for (int r = 0; r < rounds; ++r) {
        // Each round builds a fresh Document, so the rounds do not carry state over.
        Document doc;
        build.push_back(timeMs([&] { doc = printWithoutPicture(tableName, fields, *dc.recordSet()); }));
        const QString doc1 = dir.filePath(QStringLiteral("list.doc"));
        rtf.push_back(timeMs([&] { saveRtf(doc, doc1); }));
        const QString page = dir.filePath(QStringLiteral("list.htm"));
        html.push_back(timeMs([&] { saveHtmlPage(doc, page); }));
        // The file sizes kept are those of the last round.
        rtfBytes = QFileInfo(doc1).size();
        htmlBytes = QFileInfo(page).size();
    }
    // The total covers building the document and writing the .doc only; writing the web page is
    // timed but not counted against the 1000 ms budget.
    const double total = median(build) + median(rtf);
    std::printf("  build the document      %8.1f ms\n", median(build));
    std::printf("  write it as .doc (RTF)  %8.1f ms   (%lld KiB)\n", median(rtf), rtfBytes / 1024);
    std::printf("  write it as a web page  %8.1f ms   (%lld KiB)\n", median(html), htmlBytes / 1024);
    std::printf("  printed list in all     %8.1f ms   budget: under 1000 ms -> %s\n", total,
                total < 1000 ? "met" : "MISSED");
    std::printf("peak memory: %ld KiB before the rounds, %ld KiB after them\n", before, peakKiB());
    return 0;
}
