/*
 * Exercises the low-stock window, both through SearchCommands and on its own: its list of entries
 * outside their limits, opening one of those entries in the record view, and writing the list as
 * an RTF document or a PDF. init makes a Spanners table whose Qty Details read "max:min;". Ring
 * spanner (1 against a minimum of 2) is below, Box spanner (5) is within and Open spanner (40
 * against a maximum of 30) is above. init also writes a junk.mdb that must be reported as skipped.
 */
#include "ShopData.h"
#include "TestApp.h"
#include "ViewApp.h"
#include "Widgets.h"
#include "search/FrmLowStock.h"
#include "search/SearchCommands.h"
#include "store/DataControl.h"
#include "store/RecordSet.h"
#include "tree/CategoryTree.h"
#include "view/RecordView.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

using namespace kvl;
using kvl::test::child;

class TestFrmLowStock : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<test::TestApp> m_app;
    test::FakeServices &fake() { return m_app->services(); }
    QString printFolder() const { return m_app->path("printed"); }

private slots:
    void init()
    {
        m_app = std::make_unique<test::TestApp>();
        const QString data = m_app->paths().dataFolder() + QLatin1Char('/');
        const QByteArray columns = QByteArray("CREATE TABLE Spanners (") + shop::defaultColumns + ");";
        QVERIFY(shop::runSql(data + "Tools/Hand.mdb",
                             columns + "INSERT INTO Spanners (Particulars, Brand, Bin, Quantity, \"Qty Details\") VALUES "
                                       "('Ring spanner', 'Acme', 'A1', '1', '10:2;'),"
                                       "('Box spanner', 'Acme', 'A2', '5', '10:2;'),"
                                       "('Open spanner', 'Irish', 'A3', '40', '30:5;');"));
        m_app->writeFile("All Categories/Tools/junk.mdb", "not a database\n");
    }

    void listsTheEntriesAndOpensOne()
    {
        CategoryTree tree;
        test::addToolsHand(tree, "Spanners");
        QTableView grid;
        RecordView view(m_app->context(), tree, grid);
        SearchCommands commands(m_app->context(), view);
        commands.setPrintFolder(printFolder());
        // onLowStock shows the window without blocking, and commands.lowStock() then gives access
        // to it.
        commands.onLowStock();
        FrmLowStock *w = commands.lowStock();
        QSignalSpy open(w, &FrmLowStock::openEntryRequested);
        QVERIFY(w && w->isVisible() && !w->isModal());
        QTreeWidget *list = child<QTreeWidget>(*w, "LV");
        // QTRY lets events run while it waits, so the list and the Refresh button may be finished
        // after onLowStock returns.
        QTRY_COMPARE(list->topLevelItemCount(), 2);
        QTRY_VERIFY(child<QPushButton>(*w, "CmdRefresh")->isEnabled());
        QCOMPARE(list->topLevelItem(0)->text(0), "Tools \\ Hand \\ Spanners");
        QCOMPARE(list->topLevelItem(0)->text(1), "Ring spanner");
        QCOMPARE(list->topLevelItem(0)->text(7), "Below minimum");
        QCOMPARE(list->topLevelItem(1)->text(1), "Open spanner");
        QCOMPARE(list->topLevelItem(1)->text(7), "Above maximum");
        QCOMPARE(child<QLabel>(*w, "LblCount")->text(), "2 entries outside their limits.");
        // The unreadable database is named once the list is made.
        QCOMPARE(fake().messages.size(), 1);
        QCOMPARE(fake().lastMessage().title, "Files Skipped");
        QVERIFY(fake().lastMessage().text.contains("junk.mdb"));
        w->grab().save(QStringLiteral(KVL_GRAB_DIR "/FrmLowStock.png"));

        // Nothing chosen: the user is asked to choose.
        list->setCurrentItem(nullptr);
        child<QPushButton>(*w, "CmdOpen")->click();
        QCOMPARE(fake().lastMessage().text, "Please select an entry to open.");
        QCOMPARE(open.size(), 0);

        list->setCurrentItem(list->topLevelItem(1));
        child<QPushButton>(*w, "CmdOpen")->click();
        QCOMPARE(open.size(), 1);
        // The request carries the node key, the tree path and the rowid. Open spanner was the
        // third row inserted, hence 3.
        QCOMPARE(open.at(0).at(0).toString(), "TOOLSHANDSPANNERS");
        QCOMPARE(open.at(0).at(1).toString(), "All Categories\\Tools\\Hand\\Spanners");
        QCOMPARE(open.at(0).at(2).toLongLong(), 3);
        // The record view shows that entry of its category.
        QCOMPARE(CategoryTree::keyOf(view.openCategoryNode()), "TOOLSHANDSPANNERS");
        QCOMPARE(view.Adodc1->recordSet()->value("Particulars").toString(), "Open spanner");
        QVERIFY(w->isVisible()); // stays open beside the main window

        // A second call brings the same window forward.
        commands.onLowStock();
        QCOMPARE(commands.lowStock(), w);
        w->close();
        // After close, lowStock() must become null; it is read through QTRY so that pending events
        // can run first.
        QTRY_VERIFY(!commands.lowStock());
    }

    void printsAsDocumentAndPdf_data()
    {
        QTest::addColumn<bool>("pdf");
        QTest::addColumn<bool>("opens");
        QTest::newRow("document") << false << true;
        QTest::newRow("pdf") << true << true;
        QTest::newRow("pdf, no viewer") << true << false;
    }
    void printsAsDocumentAndPdf()
    {
        QFETCH(bool, pdf);
        QFETCH(bool, opens);
        // openSucceeds decides whether opening the written file succeeds; the file is written and
        // its opening attempted either way.
        fake().openSucceeds = opens;
        FrmLowStock w(m_app->context());
        w.setPrintFolder(printFolder());
        w.onRefresh();
        QCOMPARE(w.rows().size(), 2);
        // Messages left over from the refresh, such as the one naming junk.mdb, are dropped so
        // that only messages from printing remain.
        fake().messages.clear();
        child<QPushButton>(w, pdf ? "CmdPdf" : "CmdPrint")->click();

        const QString written = w.lastWritten();
        // Output goes into the print folder under a name starting "Low Stock ". The document form
        // is RTF with a .doc suffix.
        QVERIFY(written.startsWith(printFolder() + "/Low Stock "));
        QVERIFY(written.endsWith(pdf ? ".pdf" : ".doc"));
        QFile file(written);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray content = file.readAll();
        if (pdf) {
            QVERIFY(content.startsWith("%PDF-"));
        } else {
            QVERIFY(content.startsWith("{\\rtf1"));
            QVERIFY(content.contains("Ring spanner"));
            QVERIFY(content.contains("Above maximum"));
            // Box spanner is within its limits, so it must not appear.
            QVERIFY(!content.contains("Box spanner"));
        }
        QCOMPARE(fake().openedDocuments, QStringList{written});
        if (opens) {
            QVERIFY(fake().messages.isEmpty());
        } else {
            // When no viewer opens the file, one message names it with native separators and
            // mentions a PDF viewer.
            QCOMPARE(fake().messages.size(), 1);
            QVERIFY(fake().lastMessage().text.contains(QDir::toNativeSeparators(written)));
            QVERIFY(fake().lastMessage().text.contains("PDF viewer"));
        }
    }

    void emptyListIsNotPrinted()
    {
        test::TestApp empty;
        FrmLowStock w(empty.context());
        w.setPrintFolder(empty.path("printed"));
        w.onRefresh();
        QCOMPARE(child<QTreeWidget>(w, "LV")->topLevelItemCount(), 0);
        QCOMPARE(child<QLabel>(w, "LblCount")->text(), "0 entries outside their limits.");
        // With no entries, printing only tells the user so; the print folder is not even created.
        child<QPushButton>(w, "CmdPrint")->click();
        QCOMPARE(empty.services().lastMessage().text, "No entries are outside their stock limits.");
        QVERIFY(!QFileInfo::exists(empty.path("printed")));
    }
};

QTEST_MAIN(TestFrmLowStock)
#include "tst_frmlowstock.moc"
