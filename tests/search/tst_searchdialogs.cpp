/*
 * Drives the Total Stock Amount dialog (FrmTotal), the search screen (QryBuilder2) and the
 * SearchCommands that open them, using the shop data that shop::build puts into a fresh TestApp.
 * For every test, init builds the app, a CategoryTree down to Tools\Hand\Spanners and a RecordView
 * on that tree and a grid; cleanup drops the view before the widgets it refers to. Messages,
 * errors and save-file answers go through the fake services, so tests read fake().messages and
 * fake().errors and queue fake().saveFiles instead of answering boxes. Modal dialogs are handled
 * by whenModal callbacks registered before the command that opens them; each callback inspects the
 * dialog and closes it so the command can return. Some tests save screenshots with grabTo.
 */
#include "ModalDialogs.h"
#include "ShopData.h"
#include "TestApp.h"
#include "ViewApp.h"
#include "Widgets.h"
#include "search/FrmTotal.h"
#include "search/QryBuilder2.h"
#include "search/SearchCommands.h"
#include "tree/CategoryTree.h"
#include "view/RecordView.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using namespace kvl;
using kvl::test::child;
using kvl::test::whenModal;

namespace {

// Keeps the titles in the order the messages came, so comparisons check that order too.
QStringList titles(const QList<Message> &messages)
{
    QStringList t;
    for (const Message &m : messages)
        t << m.title;
    return t;
}

// Saves a picture of the widget as name.png in the KVL_GRAB_DIR folder. The result of save is not
// checked.
void grabTo(QWidget *w, const QString &name)
{
    w->grab().save(QStringLiteral(KVL_GRAB_DIR "/") + name + QStringLiteral(".png"));
}

} // namespace

class TestSearchDialogs : public QObject
{
    Q_OBJECT

private:
    // Replaced in each init, so every test starts from freshly built shop data and its own fake
    // services.
    std::unique_ptr<test::TestApp> m_app;
    // Shared application state: the current category and the paths the dialogs and commands read.
    AppContext &ctx() { return m_app->context(); }
    test::FakeServices &fake() { return m_app->services(); }
    // Joins a path below the app's data folder with a forward slash, for example
    // data("Tools/Hand").
    QString data(const QString &rel) const { return m_app->paths().dataFolder() + QLatin1Char('/') + rel; }

    // The tree down to Tools\Hand\Spanners and the record view on it, as the main window has them.
    std::unique_ptr<CategoryTree> m_tree;
    std::unique_ptr<QTableView> m_grid;
    std::unique_ptr<RecordView> m_view;

    // Chooses the node of a level on the way to Tools\Hand\Spanners (0 the root) as a click does.
    void choose(int level)
    {
        // Level must be 0 to 3, and each key is the node one step further down the path.
        static const char *keys[] = {"main", "TOOLS", "TOOLSHAND", "TOOLSHANDSPANNERS"};
        QTreeWidgetItem *node = m_tree->nodeByKey(keys[level]);
        m_tree->setCurrentItem(node);
        // Opening the node in the view as well as selecting it matches a click, so the view is in
        // the state the commands read.
        m_view->openMainData(node);
    }

    // The current-category values as a click on a node sets them.
    void select(int level)
    {
        CurrentCategory &c = ctx().current;
        // Cleared first so nothing from an earlier call survives. Level 1 sets only the main
        // folder, level 2 adds the Tools/Hand database, and level 3 also adds the Spanners table.
        c = {};
        c.mainFolderPath = data("Tools");
        if (level >= 2)
            c.categoryDbPath = data("Tools/Hand");
        if (level == 3)
            c.categoryTable = "Spanners";
    }

private slots:
    void init()
    {
        m_app = std::make_unique<test::TestApp>();
        shop::build(*m_app);
        m_tree = std::make_unique<CategoryTree>();
        test::addToolsHand(*m_tree, "Spanners");
        m_grid = std::make_unique<QTableView>();
        m_view = std::make_unique<RecordView>(ctx(), *m_tree, *m_grid);
    }

    // The view was built on the tree and the grid, so it is destroyed first. m_app stays until the
    // next init replaces it.
    void cleanup()
    {
        m_view.reset();
        m_grid.reset();
        m_tree.reset();
    }

    // With a third-level category open, even after a search that found nothing or one that shows
    // some fields only, Total offers the current category; with a main or sub category chosen,
    // the selected one.
    void totalCommandOffersTheScopesOfTheSelection_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("searched");
        QTest::addColumn<int>("op");
        QTest::addColumn<bool>("currentEnabled");
        QTest::addColumn<bool>("selectedEnabled");
        // Scope numbers follow the option buttons: 1 is the current category, 2 the selected one
        // and 3 all categories, as showReadsTheCheckedOption confirms through the amounts.
        QTest::newRow("third level open") << 3 << "" << 1 << true << false;
        QTest::newRow("after a search that found nothing") << 3 << "Hammer" << 1 << true << false;
        QTest::newRow("search mode with fields hidden") << 3 << "Bolt" << 1 << true << false;
        QTest::newRow("sub category") << 2 << "" << 2 << false << true;
        QTest::newRow("main category") << 1 << "" << 2 << false << true;
    }
    void totalCommandOffersTheScopesOfTheSelection()
    {
        QFETCH(int, level);
        QFETCH(QString, searched);
        choose(level);
        // enterSearch reports whether anything was found. Hammer finds nothing, while Bolt finds
        // rows and shows only Particulars.
        if (!searched.isEmpty())
            QCOMPARE(m_view->enterSearch("SELECT rowid, Particulars, Picture FROM Spanners WHERE Particulars = ?",
                                         {searched}, {"Particulars"}),
                     searched == "Bolt");
        SearchCommands commands(ctx(), *m_view);
        int op = 0;
        bool currentEnabled = false, selectedEnabled = false, checked = false, allFields = false;
        // The callback runs while onTotal has the dialog open. It records what it sees and rejects
        // the dialog so onTotal returns; the records are checked afterwards.
        whenModal<FrmTotal>([&](FrmTotal *d) {
            op = d->scope();
            currentEnabled = child<QRadioButton>(*d, "Option1")->isEnabled();
            selectedEnabled = child<QRadioButton>(*d, "Option2")->isEnabled();
            // Whichever scope the dialog starts on must also be the checked button.
            checked = (op == 1 ? child<QRadioButton>(*d, "Option1") : child<QRadioButton>(*d, "Option2"))->isChecked();
            // Read while the dialog is open. After the Bolt search the view hid fields, so by this
            // point onTotal must have shown them all again.
            allFields = !m_view->hidesFields();
            // All categories is offered at every level.
            QVERIFY(child<QRadioButton>(*d, "Option3")->isEnabled());
            d->reject();
        });
        commands.onTotal();
        QTEST(op, "op");
        QVERIFY(checked);
        QTEST(currentEnabled, "currentEnabled");
        QTEST(selectedEnabled, "selectedEnabled");
        QVERIFY(allFields);
        // Opening the dialog reports nothing.
        QVERIFY(fake().messages.isEmpty());
        QVERIFY(fake().errors.isEmpty());
    }

    void totalWithTheRootSelectedAsksForACategory()
    {
        // The root has no category to total, so onTotal only warns and opens no dialog.
        choose(0);
        SearchCommands commands(ctx(), *m_view);
        commands.onTotal();
        QCOMPARE(fake().messages.size(), 1);
        QCOMPARE(fake().lastMessage().text, "Please select a category to calculate total.");
        QCOMPARE(fake().lastMessage().title, "No Category Selected");
        QCOMPARE(fake().lastMessage().icon, MsgIcon::Exclamation);
        QVERIFY(!QApplication::activeModalWidget());
    }

    void showWritesTheAmount_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("op");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<bool>("skippedNamed");
        // Amounts are "Rs. " followed by the sum. From the chart rows below: the sub category is
        // 1000 + 350.5 + 0 = 1350.5, the main one 1350.5 + 49.5 = 1400, and all categories 1400 +
        // 50 = 1450.
        QTest::newRow("current category") << 3 << 1 << "Spanners"
                                          << "Rs. 350.5" << false;
        // An empty table writes "Rs. " with no number, unlike the "Rs. 0" that all categories give
        // on an app with no shop data.
        QTest::newRow("current category without entries") << 3 << 1 << "Empty"
                                                          << "Rs. " << false;
        QTest::newRow("selected sub category") << 2 << 2 << ""
                                               << "Rs. 1350.5" << false;
        // The main and all scopes report files they cannot use in one Files Skipped message naming
        // them; the narrower scopes give no message.
        QTest::newRow("selected main category") << 1 << 2 << ""
                                                << "Rs. 1400" << true;
        QTest::newRow("all categories") << 3 << 3 << "Spanners"
                                        << "Rs. 1450" << true;
    }
    void showWritesTheAmount()
    {
        QFETCH(int, level);
        QFETCH(int, op);
        QFETCH(QString, table);
        select(level);
        // Overrides the table set by select, including an empty name for the sub category row.
        ctx().current.categoryTable = table;
        FrmTotal dialog(ctx(), level);
        auto *show = child<QPushButton>(dialog, "CmdShow");
        dialog.show();
        // Sets the scope directly; showReadsTheCheckedOption covers a button checked without a
        // click.
        dialog.selectScope(op);
        QTest::mouseClick(show, Qt::LeftButton);
        QTEST(child<QLabel>(dialog, "LblAmount")->text(), "amount");
        // Both buttons are usable again once the amount is shown.
        QVERIFY(show->isEnabled() && child<QPushButton>(dialog, "cmdClose")->isEnabled());
        QFETCH(bool, skippedNamed);
        QCOMPARE(titles(fake().messages), skippedNamed ? QStringList{"Files Skipped"} : QStringList{});
        if (skippedNamed) {
            QVERIFY(fake().lastMessage().text.contains("junk.mdb"));
            // The skipped path appears with native separators.
            QVERIFY(fake().lastMessage().text.contains(QDir::toNativeSeparators(data("Tools/.mdb"))));
        }
        if (op == 3)
            grabTo(&dialog, "FrmTotal");
    }

    // Beside the amount, the chart shows it by the categories one level below the scope, largest first.
    void showChartsTheAmountByCategory_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("op");
        QTest::addColumn<QStringList>("categories");
        QTest::addColumn<QVector<double>>("values");
        // Worked: the sub category splits its 1350.5 into Saws 1000, Spanners 350.5 and Empty 0,
        // largest first. The current scope charts only its own table.
        QTest::newRow("current category") << 3 << 1 << QStringList{"Spanners"} << QVector<double>{350.5};
        QTest::newRow("selected sub category")
            << 2 << 2 << QStringList{"Saws", "Spanners", "Empty"} << QVector<double>{1000, 350.5, 0};
        QTest::newRow("selected main category") << 1 << 2 << QStringList{"Hand", "Power"}
                                                << QVector<double>{1350.5, 49.5};
        QTest::newRow("all categories") << 3 << 3 << QStringList{"Tools", "Paint"} << QVector<double>{1400, 50};
    }
    void showChartsTheAmountByCategory()
    {
        QFETCH(int, level);
        QFETCH(int, op);
        select(level);
        ctx().current.categoryTable = "Spanners";
        FrmTotal dialog(ctx(), level);
        // Nothing is charted until Show is clicked.
        QVERIFY(dialog.chart().isEmpty());
        dialog.show();
        dialog.selectScope(op);
        QTest::mouseClick(child<QPushButton>(dialog, "CmdShow"), Qt::LeftButton);
        QTEST(dialog.chart().categories, "categories");
        // value(0) gives an empty series when there is none, so a missing series fails the
        // comparison instead of crashing.
        QTEST(dialog.chart().series.value(0).values, "values");
        QVERIFY(child<QWidget>(dialog, "ChtTotal")->isVisible());
        if (op == 3) {
            // Laying out first makes the screenshot show the chart at its final size.
            dialog.layout()->activate();
            grabTo(&dialog, "FrmTotal-chart");
            // Saved as a picture where the user chooses.
            const QString path = m_app->path("value.png");
            // The queued path is what the save-file prompt answers.
            fake().saveFiles.enqueue(path);
            QTest::mouseClick(child<QPushButton>(dialog, "CmdSaveChart"), Qt::LeftButton);
            // The saved picture is 1200 by 675.
            QCOMPARE(QImage(path).size(), QSize(1200, 675));
        }
    }

    void showReadsTheCheckedOption()
    {
        // An option checked without a click (the keyboard's accessibility action sets it) counts.
        select(3);
        ctx().current.categoryTable = "Spanners";
        FrmTotal dialog(ctx(), 3);
        dialog.show();
        // Show reads whichever button is checked when it is clicked. All categories gives 1450,
        // and checking Option1 afterwards gives the current category's 350.5.
        child<QRadioButton>(dialog, "Option3")->setChecked(true);
        QTest::mouseClick(child<QPushButton>(dialog, "CmdShow"), Qt::LeftButton);
        QCOMPARE(child<QLabel>(dialog, "LblAmount")->text(), "Rs. 1450");
        child<QRadioButton>(dialog, "Option1")->setChecked(true);
        QTest::mouseClick(child<QPushButton>(dialog, "CmdShow"), Qt::LeftButton);
        QCOMPARE(child<QLabel>(dialog, "LblAmount")->text(), "Rs. 350.5");
    }

    void showFailuresGoToTheErrorReport()
    {
        select(3);
        // With this table the computation fails: one error is recorded and the label keeps the
        // text set just before.
        ctx().current.categoryTable = "Nothing";
        FrmTotal dialog(ctx(), 3);
        child<QLabel>(dialog, "LblAmount")->setText("Rs. 5");
        QTest::mouseClick(child<QPushButton>(dialog, "CmdShow"), Qt::LeftButton);
        QCOMPARE(fake().errors.size(), 1);
        QCOMPARE(child<QLabel>(dialog, "LblAmount")->text(), "Rs. 5");

        // An app built without shop data. Totalling all categories there gives "Rs. 0".
        test::TestApp empty;
        FrmTotal all(empty.context(), 1);
        all.selectScope(3);
        QTest::mouseClick(child<QPushButton>(all, "CmdShow"), Qt::LeftButton);
        QCOMPARE(child<QLabel>(all, "LblAmount")->text(), "Rs. 0");
    }

    void amountBlinksAndEnterCloses()
    {
        select(3);
        FrmTotal dialog(ctx(), 3);
        auto *amount = child<QLabel>(dialog, "LblAmount");
        // Timer1 blinks the amount every half second, so each 1500 ms wait leaves room for one
        // hide and then one show.
        auto *blink = child<QTimer>(dialog, "Timer1");
        QCOMPARE(blink->interval(), 500);
        QVERIFY(blink->isActive());
        QCOMPARE(dialog.windowTitle(), "Total Stock Amount");
        QCOMPARE(child<QGroupBox>(dialog, "Frame1")->title(), "Calculate Total For : ");
        QCOMPARE(child<QLabel>(dialog, "Label1")->text(), "TOTAL AMOUNT :");
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTRY_VERIFY_WITH_TIMEOUT(!amount->isVisible(), 1500);
        QTRY_VERIFY_WITH_TIMEOUT(amount->isVisible(), 1500);
        child<QPushButton>(dialog, "CmdShow")->setFocus();
        // Return closes the dialog as rejected even with Show focused, so nothing is computed: the
        // label stays empty and total() stays 0.
        QTest::keyClick(&dialog, Qt::Key_Return);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(amount->text(), QString()); // closed without computing
        QCOMPARE(dialog.total(), 0.0);
    }

    void searchScreenOffersTheFields()
    {
        // Built without a window being shown, so only its initial state is read.
        QryBuilder2 screen(ctx());
        auto *combo = child<QComboBox>(screen, "Combo1");
        auto *valueBox = child<QLineEdit>(screen, "TxtVal");
        auto *list = child<QTreeWidget>(screen, "LV");
        QStringList fields;
        for (int i = 0; i < combo->count(); ++i)
            fields << combo->itemText(i);
        // The combo lists the six fields in this order and starts on the first.
        QCOMPARE(fields, (QStringList{"Particulars", "Date", "Brand", "Bin", "Quantity", "Price"}));
        QCOMPARE(combo->currentIndex(), 0);
        QCOMPARE(list->columnCount(), 8);
        QCOMPARE(list->headerItem()->text(1), "Sub Category");
        // Column 7 is sized to a quarter of the list's width.
        QCOMPARE(list->columnWidth(7), list->width() / 4);

        // Date fills today's date; another field afterwards empties it; between two others it stays.
        combo->setCurrentText("Date");
        QVERIFY(screen.dateMode());
        QCOMPARE(valueBox->text(), QDate::currentDate().toString("dd/MM/yyyy"));
        combo->setCurrentText("Brand");
        QVERIFY(!screen.dateMode());
        QCOMPARE(valueBox->text(), QString());
        valueBox->setText("Acme");
        combo->setCurrentText("Bin");
        QCOMPARE(valueBox->text(), "Acme");
    }

    void searchChecksTheValue_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        // Each rejected value gives one message, lists no rows and leaves Search enabled.
        QTest::newRow("blank") << "Particulars"
                               << ""
                               << "Please provide a valid entry."
                               << "Invalid Entry";
        QTest::newRow("bracket") << "Brand"
                                 << "a(b"
                                 << "( not allowed."
                                 << "Invalid Character Found";
        // 2021 is not a leap year, so February has 28 days.
        QTest::newRow("bad date") << "Date"
                                  << "31/02/2021"
                                  << "You can't have more than 28 days in this month."
                                  << "Invalid Date Format";
        // A date value gets the date format message rather than a character check.
        QTest::newRow("date is not character-checked") << "Date"
                                                       << "2021"
                                                       << "Invalid Date Format.Please enter in the format 'DD/MM/YYYY'"
                                                       << "Invalid Date Format";
    }
    void searchChecksTheValue()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QryBuilder2 screen(ctx());
        auto *combo = child<QComboBox>(screen, "Combo1");
        auto *valueBox = child<QLineEdit>(screen, "TxtVal");
        auto *list = child<QTreeWidget>(screen, "LV");
        auto *search = child<QPushButton>(screen, "CmdSearch");
        combo->setCurrentText(field);
        valueBox->setText(value);
        QTest::mouseClick(search, Qt::LeftButton);
        QCOMPARE(fake().messages.size(), 1);
        QTEST(fake().lastMessage().text, "text");
        QTEST(fake().lastMessage().title, "title");
        QCOMPARE(list->topLevelItemCount(), 0);
        QVERIFY(search->isEnabled());
    }

    void searchListsTheRowsAndSaysHowMany_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        // The completion text has no blank after its first full stop.
        QTest::newRow("five") << "Particulars"
                              << "Bolt" << 5 << "Search Complete.5 items were found."
                              << "Search Complete";
        QTest::newRow("two") << "Price"
                             << "10.00" << 2 << "Search Complete.2 items were found."
                             << "Search Complete";
        QTest::newRow("quote") << "Particulars"
                               << "O'Brien wrench" << 1 << "Search Complete.1 items were found."
                               << "Search Complete";
        // With no rows, the title becomes Nothing found and the text No Results found.
        QTest::newRow("none") << "Bin"
                              << "Z9" << 0 << "Search Complete.No Results found."
                              << "Nothing found";
    }
    void searchListsTheRowsAndSaysHowMany()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QryBuilder2 screen(ctx());
        auto *combo = child<QComboBox>(screen, "Combo1");
        auto *valueBox = child<QLineEdit>(screen, "TxtVal");
        auto *list = child<QTreeWidget>(screen, "LV");
        auto *search = child<QPushButton>(screen, "CmdSearch");
        screen.show();
        // A stale row shows that the list is cleared before the results are added.
        list->addTopLevelItem(new QTreeWidgetItem(QStringList{"old row"}));
        combo->setCurrentText(field);
        valueBox->setText(value);
        QTest::mouseClick(search, Qt::LeftButton);
        QTEST(list->topLevelItemCount(), "rows");
        // Exactly two messages: the completion first, then Files Skipped.
        QCOMPARE(titles(fake().messages).size(), 2);
        const Message &done = fake().messages.at(0);
        QTEST(done.text, "text");
        QTEST(done.title, "title");
        QCOMPARE(done.icon, MsgIcon::Exclamation);
        QCOMPARE(fake().messages.at(1).title, "Files Skipped");
        // After the search, the buttons and the value box are enabled and the progress bar is
        // hidden.
        QVERIFY(search->isEnabled() && valueBox->isEnabled() && child<QPushButton>(screen, "CmdClose")->isEnabled());
        QVERIFY(child<QProgressBar>(screen, "PrgSearch")->isHidden());
        if (QTest::currentDataTag() == QByteArray("quote")) {
            const QTreeWidgetItem *row = list->topLevelItem(0);
            QCOMPARE(row->text(0), "Tools");
            // Column 0 holds the main category and column 1 the path below it joined by =>.
            QCOMPARE(row->text(1), "Hand => Spanners");
            QCOMPARE(row->text(2), "O'Brien wrench");
            QCOMPARE(row->text(7), "250.5");
        }
        if (QTest::currentDataTag() == QByteArray("five")) {
            QCOMPARE(child<QProgressBar>(screen, "PrgSearch")->maximum(), 6); // the databases walked
            grabTo(&screen, "QryBuilder2");
        }
    }

    void searchScreenFromQrySettingsHasNoCloseBox()
    {
        SearchCommands commands(ctx(), *m_view);
        bool noCloseBox = false;
        whenModal<QryBuilder2>([&](QryBuilder2 *s) {
            // Opened from onSearchAllCategories, the screen has no close-button hint. Escape
            // closes it so the call returns.
            noCloseBox = !(s->windowFlags() & Qt::WindowCloseButtonHint);
            QTest::keyClick(s, Qt::Key_Escape);
        });
        commands.onSearchAllCategories();
        QVERIFY(noCloseBox);
    }

    void verifySearchesTheEntrysOwnDatabase_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("found");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        // verify searches only the database of the selected category, Tools/Hand. Bolt is found
        // twice there, once in another category, while Drills is in another database and so is not
        // found.
        QTest::newRow("duplicate in another category") << "Particulars"
                                                       << "Bolt" << 2 << "2 entries found."
                                                       << "Found";
        // Brand is matched by its label as a user field.
        QTest::newRow("user field by its label") << "Brand"
                                                 << "Irish" << 1 << "1 entries found."
                                                 << "Found";
        QTest::newRow("no match") << "Particulars"
                                  << "Hammer" << 0 << "No entries found."
                                  << "No Match Found";
        QTest::newRow("other databases are not searched") << "Particulars"
                                                          << "Drills" << 0 << "No entries found."
                                                          << "No Match Found";
    }
    void verifySearchesTheEntrysOwnDatabase()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(int, found);
        select(3);
        SearchCommands commands(ctx(), *m_view);
        int shownRows = -1;
        QString shownField;
        // A results screen opens only when something is found. It must list exactly the found rows
        // and offer only the searched field.
        if (found > 0) {
            whenModal<QryBuilder2>([&](QryBuilder2 *s) {
                shownRows = child<QTreeWidget>(*s, "LV")->topLevelItemCount();
                shownField = child<QComboBox>(*s, "Combo1")->currentText();
                QCOMPARE(child<QComboBox>(*s, "Combo1")->count(), 1);
                grabTo(s, "QryBuilder2-verify");
                // Closing the screen lets verify return.
                child<QPushButton>(*s, "CmdClose")->click();
            });
        }
        // verify returns how many entries it found, and after the screen closes it gives one
        // message.
        QCOMPARE(commands.verify(field, value), found);
        QCOMPARE(fake().messages.size(), 1);
        QTEST(fake().lastMessage().text, "text");
        QTEST(fake().lastMessage().title, "title");
        if (found > 0) {
            QCOMPARE(shownRows, found);
            QCOMPARE(shownField, field);
        }
        // No dialog is left open after verify.
        QVERIFY(!QApplication::activeModalWidget());
    }

    void verifyNamesAnUnreadableDatabase()
    {
        select(3);
        // The category's database is replaced by a file that is not a database.
        QFile::remove(data("Tools/Hand.mdb"));
        m_app->writeFile("All Categories/Tools/Hand.mdb", "broken");
        SearchCommands commands(ctx(), *m_view);
        QCOMPARE(commands.verify("Particulars", "Bolt"), 0);
        // The unreadable file is reported as skipped before the no-match message.
        QCOMPARE(titles(fake().messages), (QStringList{"Files Skipped", "No Match Found"}));
    }
};

// Widgets are shown, so QTEST_MAIN sets up a full QApplication.
QTEST_MAIN(TestSearchDialogs)
#include "tst_searchdialogs.moc"
