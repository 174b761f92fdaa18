#include "Shop.h"
#include "search/CategorySearch.h"
#include "search/FrmCV.h"
#include "search/FrmQrySet.h"
#include "search/QryBuilder.h"
#include "search/QryBuilder2.h"
#include "view/SortMenu.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTableView>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace kvl;
using namespace kvl::test;

namespace {

QStringList texts(const QListWidget *list)
{
    QStringList t;
    for (int i = 0; i < list->count(); ++i)
        t << list->item(i)->text();
    return t;
}

QStringList gridHeaders(const RecordSetModel *model)
{
    QStringList h;
    for (int c = 0; c < model->columnCount(); ++c)
        h << model->headerData(c, Qt::Horizontal).toString();
    return h;
}

// The Pliers of the shop with brands, one of them with a quote.
struct SearchShop : Shop
{
    SearchShop()
    {
        Database db(handFile());
        db.exec("UPDATE Pliers SET Brand = 'O''Neil' WHERE Particulars <> 'Combination'");
        db.exec("UPDATE Pliers SET Brand = 'Acme' WHERE Particulars = 'Combination'");
        open("TOOLSHANDPLIERS");
    }
    std::unique_ptr<QryBuilder> builder()
    {
        auto b = std::make_unique<QryBuilder>(app.context(), mw->recordView(), mw.get());
        QObject::connect(b.get(), &QryBuilder::searchModeEntered, mw.get(), &MainFrm::enterSearchMode);
        return b;
    }
    void add(QryBuilder &b, const QString &field, const QString &value)
    {
        b.Combo1->setCurrentText(field);
        b.TxtVal->setText(value);
        b.onAdd();
    }
};

} // namespace

class TestQryBuilder : public QObject
{
    Q_OBJECT

private slots:
    void opensWithSearchableFieldsOnly()
    {
        SearchShop shop;
        auto b = shop.builder();
        QStringList expected = Shop::pliersFields();
        for (const char *never : {"Quantity Measurement", "Qty Details", "Price List", "Picture"})
            QVERIFY(expected.removeAll(never) == 1);
        for (QComboBox *combo : {b->Combo1, b->Combo2}) {
            QStringList items;
            for (int i = 0; i < combo->count(); ++i)
                items << combo->itemText(i);
            QCOMPARE(items, expected);
        }
        QCOMPARE(b->FldList->count(), 0);
        QCOMPARE(b->ListFlds->count(), 0);
    }

    // Every refusal of the screen and of Change Value, word for word.
    void messages_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::newRow("blank value") << 0 << "You can't have a blank value." << "Invalid value";
        QTest::newRow("field twice") << 1 << "You have already specified the value for this field."
                                     << "Field Value Specified";
        QTest::newRow("delete nothing") << 2 << "No item selected." << "No Selection";
        QTest::newRow("clear empty") << 3 << "No entries to delete." << "Empty";
        QTest::newRow("change empty") << 4 << "No entries to edit." << "Empty";
        QTest::newRow("change nothing") << 5 << "No entry selected to edit." << "No Entry Selected";
        QTest::newRow("show twice") << 6 << "This field is already there in the list." << "Field Already There";
        QTest::newRow("hide nothing") << 7 << "No Field is selected to delete." << "No Field Selected";
        QTest::newRow("OK without criteria") << 8 << "All Parameters are not provided."
                                             << "Required Parameters Missing";
        QTest::newRow("nothing found") << 9 << "No Records Found meeting your criteria." << "Nothing Found";
        QTest::newRow("bad date") << 10 << "" << "Invalid Date Format";
        // After a removal nothing is selected, so a second press acts on nothing the user chose.
        QTest::newRow("delete twice") << 11 << "No item selected." << "No Selection";
        QTest::newRow("change after delete") << 12 << "No entry selected to edit." << "No Entry Selected";
        QTest::newRow("hide twice") << 13 << "No Field is selected to delete." << "No Field Selected";
        QTest::newRow("value longer than a field") << 14 << "No Records Found meeting your criteria."
                                                   << "Nothing Found";
    }
    void messages()
    {
        QFETCH(int, step);
        QFETCH(QString, text);
        QFETCH(QString, title);
        SearchShop shop;
        auto b = shop.builder();
        switch (step) {
        case 0: shop.add(*b, "Brand", ""); break;
        case 1: shop.add(*b, "Brand", "x"); shop.add(*b, "Brand", "y"); break;
        case 2: b->onDelete(); break;
        case 3: b->onClear(); break;
        case 4: b->onChange(); break;
        case 5: shop.add(*b, "Brand", "x"); b->onChange(); break;
        case 6: b->Combo2->setCurrentText("Bin"); b->onShow(); b->onShow(); break;
        case 7: b->onHide(); break;
        case 8: b->onOK(); break;
        case 9: shop.add(*b, "Brand", "nobody"); b->onOK(); break;
        case 10: shop.add(*b, "Date", "31/02/2024"); break;
        case 11:
        case 12:
            shop.add(*b, "Brand", "x");
            shop.add(*b, "Bin", "y");
            b->FldList->setCurrentRow(0);
            b->onDelete();
            step == 11 ? b->onDelete() : b->onChange();
            break;
        case 13:
            for (const char *field : {"Bin", "Brand"}) {
                b->Combo2->setCurrentText(field);
                b->onShow();
            }
            b->ListFlds->setCurrentRow(0);
            b->onHide();
            b->onHide();
            QCOMPARE(b->ListFlds->count(), 1);
            break;
        case 14: shop.add(*b, "Brand", QString(300, 'x')); b->onOK(); break;
        }
        const Message &m = shop.app.services().lastMessage();
        if (!text.isEmpty())
            QCOMPARE(m.text, text);
        QCOMPARE(m.title, title);
        QCOMPARE(m.icon, MsgIcon::Exclamation);
        QVERIFY(b->FldList->count() <= 1);
        if (step == 9) { // the whole table is back and nothing was saved
            QCOMPARE(shop.mw->recordView().Adodc1->recordSet()->recordCount(), 3);
            QVERIFY(!QFileInfo::exists(b->queriesFile()));
            QVERIFY(shop.mw->CmdNormal->isHidden());
        }
    }

    void changeValueRefusesBracketsAndBadDates()
    {
        SearchShop shop;
        auto b = shop.builder();
        shop.add(*b, "Date", "01/02/2024");
        shop.add(*b, "Brand", "x");
        b->FldList->setCurrentRow(1);
        QCOMPARE(b->ValList->currentRow(), 1); // the lists select in step
        QTimer::singleShot(0, this, [&] {
            auto *cv = qobject_cast<FrmCV *>(QApplication::activeModalWidget());
            QVERIFY(cv);
            QVERIFY(!cv->dateSearch);
            QCOMPARE(cv->TxtVal->text(), QString("x"));
            cv->TxtVal->setText("(y)");
            cv->CmdOK->click();
            QVERIFY(cv->isVisible()); // refused, stays open
            cv->TxtVal->setText("O'Neil, \"y\"");
            cv->CmdOK->click();
        });
        b->onChange();
        QCOMPARE(texts(b->ValList), QStringList({"01/02/2024", "O'Neil, \"y\""}));

        b->FldList->setCurrentRow(0);
        QTimer::singleShot(0, this, [&] {
            auto *cv = qobject_cast<FrmCV *>(QApplication::activeModalWidget());
            QVERIFY(cv && cv->dateSearch);
            cv->TxtVal->setText("32/01/2024");
            cv->CmdOK->click();
            QCOMPARE(shop.app.services().lastMessage().title, QString("Invalid Date Format"));
            cv->CmdCancel->click();
        });
        b->onChange();
        QCOMPARE(texts(b->ValList).first(), QString("01/02/2024"));
    }

    // The whole way: a search with three display fields, search mode, Set Picture on a match,
    // sorting, normal mode.
    void searchModeAndBack()
    {
        SearchShop shop;
        MainFrm &mw = *shop.mw;
        auto b = shop.builder();
        shop.add(*b, "Brand", "O'Neil");
        for (const char *field : {"Particulars", "Quantity", "SKU"}) {
            b->Combo2->setCurrentText(field);
            b->onShow();
        }
        b->onOK();
        QCOMPARE(b->result(), int(QDialog::Accepted));

        RecordSet *rs = mw.recordView().Adodc1->recordSet();
        QCOMPARE(rs->recordCount(), 2);
        QCOMPARE(gridHeaders(mw.recordView().DG1Model), QStringList({"Particulars", "Quantity", "SKU", "Picture"}));
        QVERIFY(shop.app.context().flags.fieldsHidden);
        QVERIFY(shop.app.context().flags.closeDB);
        QVERIFY(mw.CmdNormal->isVisibleTo(&mw));
        QVERIFY(mw.Timer1->isActive());
        for (QWidget *on : std::initializer_list<QWidget *>{mw.CmdPicture, mw.CmdPics, mw.CmdNext, mw.CmdSort, mw.DG1})
            QVERIFY2(on->isEnabled() && on->isVisibleTo(&mw), qPrintable(on->objectName()));
        for (QWidget *off : std::initializer_list<QWidget *>{mw.CmdAdd, mw.CmdEdit, mw.CmdDelete, mw.CmdStock,
                                                             mw.cmdSearch, mw.CmdTotal, mw.TV1})
            QVERIFY2(!off->isEnabled(), qPrintable(off->objectName()));
        QVERIFY(!mw.mnuCategory->isEnabled() && !mw.mnuFields->isEnabled() && mw.mnuSetPicture->isEnabled());
        QCOMPARE(mw.sortMenu().captions(), QStringList({"Particulars", "Quantity", "SKU"}));
        QCOMPARE(shop.app.readFile("All Categories/Qrs.qrs"), QByteArray("(Brand\r\n)O'Neil\r\n"));

        // Set Picture on the second match writes that entry's row.
        rs->moveLast();
        const QString chosenEntry = rs->value("Particulars").toString();
        const QString picture = shop.app.path("shot.jpg");
        QVERIFY(QImage(8, 8, QImage::Format_RGB32).save(picture));
        shop.app.services().openFiles.enqueue(picture);
        mw.onSetPicture();
        QCOMPARE(shop.app.services().errors.size(), 0);
        Database db(shop.handFile());
        QCOMPARE(db.scalar("SELECT Picture FROM Pliers WHERE Particulars = ?", {chosenEntry}).toString(),
                 QString("SHOT.JPG"));
        QCOMPARE(rs->value("Picture").toString(), QString("SHOT.JPG"));

        // Normal mode: the whole table, every command back, the button hidden and still.
        mw.onNormalMode();
        QCOMPARE(rs->recordCount(), 3);
        QCOMPARE(mw.recordView().DG1Model->columnCount(), Shop::pliersFields().size());
        QVERIFY(!shop.app.context().flags.fieldsHidden);
        QVERIFY(mw.CmdNormal->isHidden());
        QVERIFY(!mw.Timer1->isActive());
        QCOMPARE(mw.normalBackColour(), QColor(0, 255, 0));
        for (QWidget *on : std::initializer_list<QWidget *>{mw.CmdAdd, mw.CmdEdit, mw.cmdSearch, mw.CmdTotal, mw.TV1})
            QVERIFY2(on->isEnabled(), qPrintable(on->objectName()));
        QVERIFY(mw.mnuCategory->isEnabled() && mw.mnuFields->isEnabled());
        QCOMPARE(mw.sortMenu().captions().size(), 9);
    }

    // Criteria and sets come back on the next opening, without the names the category lacks;
    // a set that cannot be written is reported and the sets stay as on disk.
    void savedCriteriaAndSetsComeBack()
    {
        SearchShop shop;
        shop.app.writeFile("All Categories/Qrs.qrs", "(Brand\r\n)O'Neil, \"x\"\r\n(Weight\r\n)5\r\n");
        shop.app.writeFile("All Categories/Sets.set", "1SKU\r\n1Weight\r\n2Colour\r\n");
        {
            auto b = shop.builder();
            QCOMPARE(texts(b->FldList), QStringList({"Brand"}));
            QCOMPARE(texts(b->ValList), QStringList({"O'Neil, \"x\""}));
            QCOMPARE(texts(b->ListFlds), QStringList({"SKU"}));
            b->loadSet(2);
            QCOMPARE(texts(b->ListFlds), QStringList({"Colour"}));
            b->Combo2->setCurrentText("Bin");
            b->onShow();
            b->saveSet(3);
        }
        // Set1 keeps the name the category lacks: the file is rewritten from the sets.
        QCOMPARE(shop.app.readFile("All Categories/Sets.set"), QByteArray("1SKU\r\n1Weight\r\n2Colour\r\n3Colour\r\n3Bin\r\n"));

        const QString setFile = shop.data("Sets.set");
        QVERIFY(QFile::remove(setFile));
        QVERIFY(QDir().mkdir(setFile));
        auto b = shop.builder(); // a folder cannot be read as the file: reported, the screen opens
        shop.app.services().errors.clear();
        b->saveSet(1);
        QCOMPARE(shop.app.services().errors.size(), 1);
        QCOMPARE(b->sets()[0], QStringList{});
    }

    void escapeDoesNothingOnTheSearchScreen()
    {
        SearchShop shop;
        auto b = shop.builder();
        shop.add(*b, "Brand", "O'Neil");
        b->Combo2->setCurrentText("SKU");
        b->onShow();
        b->show();
        QVERIFY(b->grab().save(QCoreApplication::applicationDirPath() + "/qrybuilder.png"));
        QTest::keyClick(b.get(), Qt::Key_Escape);
        QVERIFY(b->isVisible());
        b->CmdCancel->click();
        QVERIFY(!b->isVisible());
    }

    // "All Categories" in Qry Settings opens the search across categories; the open category's
    // database is kept (closeDB false) while it is open and let go again afterwards.
    void allCategoriesOpensTheSearchAcrossCategories()
    {
        SearchShop shop;
        bool opened = false;
        QTimer::singleShot(0, this, [&] {
            auto *set = qobject_cast<FrmQrySet *>(QApplication::activeModalWidget());
            QVERIFY(set && set->Opt1->isChecked());
            set->Opt2->setChecked(true);
            QTimer::singleShot(0, this, [&] {
                auto *all = qobject_cast<QryBuilder2 *>(QApplication::activeModalWidget());
                QVERIFY(all);
                opened = true;
                QVERIFY(!shop.app.context().flags.closeDB);
                all->CmdClose->click();
            });
            set->CmdOK->click();
        });
        shop.mw->onSearch();
        QTRY_VERIFY(opened);
        QVERIFY(shop.app.context().flags.closeDB);
        QVERIFY(shop.app.services().messages.isEmpty());
    }
};

QTEST_MAIN(TestQryBuilder)
#include "tst_qrybuilder.moc"
