/*
 * Drives the movement report window against a shop with one category table, Tools\Hand\Spanners,
 * worth 150. Its journal holds a receipt of 12, a sale of 2 and an edit of 1, all at price 5 and
 * booked over the last three days. Each test gets a fresh TestApp from init() and rebuilds this
 * shop. It then works the window through its named child widgets and reads the results from its
 * labels, grid and charts, or from the messages and saved files that the TestApp services record.
 * The window is handed a function that returns a scope's stock value now, computed here from the
 * category files.
 */
#include "CategoryApp.h"
#include "TestApp.h"
#include "Widgets.h"
#include "journal/FrmMovements.h"
#include "search/CategoryWalk.h"
#include "store/Database.h"
#include "store/Journal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

using namespace kvl;
using kvl::test::child;

class TestFrmMovements : public QObject
{
    Q_OBJECT

private:
    // Recreated before every test by init(), and buildShop() then writes into its data folder.
    std::unique_ptr<test::TestApp> m_app;
    QString data() const { return m_app->paths().dataFolder(); }
    QString handFile() const { return data() + "/Tools/Hand.mdb"; }

    // Tools\Hand\Spanners with entries worth 150 in all, and its movements of the last days.
    void buildShop()
    {
        test::makeCategoryTable(handFile(), "Spanners");
        Database db(handFile());
        db.exec("INSERT INTO Spanners (Particulars, Quantity, Price, Total) VALUES ('Bolt', '20', '5', '100'), "
                "('Nut', '10', '5', '50')");
        // Dates are counted back from now, so the first test can show the movements without
        // setting the window's dates; each booking gets a session of its own and is committed.
        const QDateTime now = QDateTime::currentDateTime();
        const struct
        {
            MovementKind kind;
            double change;
            int daysAgo;
        } bookings[] = {{MovementKind::Receive, 12, 3}, {MovementKind::Sell, -2, 2}, {MovementKind::Edit, 1, 1}};
        for (const auto &b : bookings) {
            journal::Session session(db, handFile());
            Movement m;
            m.kind = b.kind;
            m.entry = 1;
            m.particulars = "Bolt";
            m.change = b.change;
            m.before = 10;
            m.price = 5;
            m.when = now.addDays(-b.daysAgo);
            session.append("Spanners", m);
            session.commit();
        }
    }

    // Sums the stock value of a scope over the category files below dataFolder; FrmMovements uses
    // the result as the value now, at the right end of its stock value line.
    static double scopeValue(const QString &dataFolder, const QString &scope)
    {
        StockTotal total;
        total.totalOfPath(dataFolder, scope);
        return total.total();
    }

private slots:
    void init()
    {
        m_app = std::make_unique<test::TestApp>();
        buildShop();
    }

    void showsTotalsLinesAndCharts_data()
    {
        QTest::addColumn<QString>("scope");
        QTest::addColumn<double>("value");
        // One category table holds the whole stock, so every scope, from all categories down to
        // the table, is worth the same 150.
        QTest::newRow("all categories") << "All Categories" << 150.0;
        QTest::newRow("main") << "Tools" << 150.0;
        QTest::newRow("table") << "Tools\\Hand\\Spanners" << 150.0;
    }
    void showsTotalsLinesAndCharts()
    {
        QFETCH(QString, scope);
        const QString folder = data();
        FrmMovements window(m_app->context(), [folder](const QString &s) { return scopeValue(folder, s); });
        auto *scopes = child<QComboBox>(window, "CboScope");
        // The sub category is listed, and not as the first item.
        QVERIFY(scopes->findText("Tools\\Hand") > 0);
        scopes->setCurrentText(scope);
        window.show();
        QTest::mouseClick(child<QPushButton>(window, "CmdShow"), Qt::LeftButton);
        QVERIFY(m_app->services().errors.isEmpty());
        QCOMPARE(child<QLabel>(window, "LblIn")->text(), "Goods in: 12 (Rs. 60)");
        QCOMPARE(child<QLabel>(window, "LblOut")->text(), "Goods out: 2 (Rs. 10)");
        QCOMPARE(child<QLabel>(window, "LblAdjusted")->text(), "Adjusted: 1 (Rs. 5)");
        // There is one grid row for each booked movement.
        QCOMPARE(child<QTableView>(window, "GrdLines")->model()->rowCount(), 3);
        // The stock value line ends at the scope's total now.
        QFETCH(double, value);
        QCOMPARE(window.valueChart().series.value(0).values.last(), value);
        // The line starts before the movements, at the value now less their net value: 150 - (60 -
        // 10 + 5) = 95.
        QCOMPARE(window.valueChart().series.value(0).values.first(), value - 55);
        QVERIFY(!window.inOutChart().isEmpty());
        // Only one data row saves a picture of the window, so the grab is written once.
        if (scope == "Tools")
            window.grab().save(QStringLiteral(KVL_GRAB_DIR "/FrmMovements.png"));
    }

    void refusesABadRangeAndNoKind()
    {
        // An empty value function is passed; each click in this test ends in a refusal message.
        FrmMovements window(m_app->context(), {});
        child<QDateEdit>(window, "DtpFrom")->setDate(QDate(2026, 3, 31));
        child<QDateEdit>(window, "DtpTo")->setDate(QDate(2026, 3, 1));
        QTest::mouseClick(child<QPushButton>(window, "CmdShow"), Qt::LeftButton);
        // 31 March to 1 March is a reversed range, and the message shows dates day first.
        QCOMPARE(m_app->services().lastMessage().text,
                 "The range ends (01/03/2026) before it begins (31/03/2026). Please give the earlier date first.");
        // The range is now valid, so the second refusal can come only from the unticked kinds.
        child<QDateEdit>(window, "DtpTo")->setDate(QDate(2026, 4, 1));
        for (QCheckBox *box : window.findChildren<QCheckBox *>())
            box->setChecked(false);
        QTest::mouseClick(child<QPushButton>(window, "CmdShow"), Qt::LeftButton);
        QCOMPARE(m_app->services().lastMessage().text, "Please tick at least one kind of movement.");
        // Each click adds one message and no more.
        QCOMPARE(m_app->services().messages.size(), 2);
    }

    void undoAsksForTheChosenLine()
    {
        FrmMovements window(m_app->context(), {});
        QSignalSpy undo(&window, &FrmMovements::undoRequested);
        auto *grid = child<QTableView>(window, "GrdLines");
        auto *button = child<QPushButton>(window, "CmdUndo");
        // Loads the lines without a click on Show; with no row chosen, the Undo button stays
        // disabled.
        window.onShow();
        QVERIFY(!button->isEnabled());
        // Row 1 is the sale, booked between the receipt and the edit, since lines are listed in
        // booking order.
        grid->selectRow(1);
        QVERIFY(button->isEnabled());
        m_app->services().setNextAnswer(MsgAnswer::No); // asked first: No undoes nothing
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(m_app->services().lastMessage().text.startsWith("Undo the Sell of -"));
        QCOMPARE(undo.size(), 0);
        m_app->services().setNextAnswer(MsgAnswer::Yes);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(undo.size(), 1);
        Database journal(journal::fileIn(data()));
        // The signal carries the movement's journal id, and looking it up in the journal confirms
        // it is the sale.
        QCOMPARE(journal.scalar("SELECT kind FROM movements WHERE id = ?", {undo.at(0).at(0)}).toString(), "Sell");
    }

    void reportIsWrittenAsCsvPdfAndDocument_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("begins");
        QTest::newRow("csv") << "m.csv" << QByteArray("When,Kind,Category");
        QTest::newRow("pdf") << "m.pdf" << QByteArray("%PDF");
        QTest::newRow("document") << "m.doc" << QByteArray("{\\rtf1");
    }
    void reportIsWrittenAsCsvPdfAndDocument()
    {
        QFETCH(QString, name);
        const QString folder = data();
        FrmMovements window(m_app->context(), [folder](const QString &s) { return scopeValue(folder, s); });
        const QString path = m_app->path(name);
        // The next save dialog is answered with this path, and its extension picks the format
        // written.
        m_app->services().saveFiles.enqueue(path);
        QTest::mouseClick(child<QPushButton>(window, "CmdReport"), Qt::LeftButton);
        QVERIFY(m_app->services().errors.isEmpty());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray content = file.readAll();
        QFETCH(QByteArray, begins);
        QVERIFY2(content.startsWith(begins), content.left(40).constData());
        if (name.endsWith(".csv"))
            QCOMPARE(content.count('\n'), 4);
        if (name.endsWith(".pdf")) {
            // QFile::copy does not overwrite an existing file, so any older copy is removed first.
            QFile::remove(QStringLiteral(KVL_GRAB_DIR "/FrmMovements.pdf"));
            QVERIFY(file.copy(QStringLiteral(KVL_GRAB_DIR "/FrmMovements.pdf")));
        }
    }
};

QTEST_MAIN(TestFrmMovements)
#include "tst_frmmovements.moc"
