/*
 * Checks reading and writing of the brand list file and the completion offered while a brand is
 * typed. Reading writes each data row's bytes to a temporary Brnd.brd and compares what openBrands
 * returns. Writing first opens a missing file, saves three brands, then checks both the exact
 * bytes and what reading them back gives. Completion runs completeBrand against a fixed list of
 * three brands and checks the text and the selected tail it proposes.
 */
#include "records/BrandList.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace kvl;

class TestBrandList : public QObject
{
    Q_OBJECT

private slots:
    // The rows cover both line ends, values split at commas with blanks trimmed, quotes that keep
    // a comma inside one brand, an unclosed quote that runs to the end of its line, an empty line
    // kept as an empty brand, and two text encodings.
    void reading_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("brands");
        QTest::newRow("lines") << QByteArray("Sony\r\nSamsung\r\n") << QStringList{"Sony", "Samsung"};
        QTest::newRow("LF only") << QByteArray("Sony\nSamsung") << QStringList{"Sony", "Samsung"};
        QTest::newRow("commas and blanks") << QByteArray(" Acme , Bolt,Crest \r\n") << QStringList{"Acme", "Bolt", "Crest"};
        QTest::newRow("quoted") << QByteArray("\"Sony Ericsson\"\r\n\"A, B\"\r\n") << QStringList{"Sony Ericsson", "A, B"};
        QTest::newRow("unclosed quote") << QByteArray("\"Open\r\n") << QStringList{"Open"};
        QTest::newRow("empty line is an empty brand") << QByteArray("A\r\n\r\nB\r\n") << QStringList{"A", "", "B"};
        QTest::newRow("empty file") << QByteArray() << QStringList{};
        QTest::newRow("UTF-8") << QByteArray("Caf\xc3\xa9\r\n") << QStringList{QString::fromUtf8("Café")};
        // These bytes are not valid UTF-8, so the expected strings show they are read as
        // Windows-1252 instead.
        QTest::newRow("Windows-1252") << QByteArray("Caf\xe9\r\n\x80 Shop\r\n")
                                      << QStringList{QString::fromUtf8("Café"), QString::fromUtf8("€ Shop")};
    }
    void reading()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, brands);
        QTemporaryDir dir;
        QFile f(dir.filePath("Brnd.brd"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(file);
        // The file is closed before openBrands reads it, so every written byte has reached the
        // disk.
        f.close();
        QCOMPARE(openBrands(f.fileName()), brands);
    }

    void writingAndMissingFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("Brnd.brd");
        // A missing file gives an empty list rather than an error.
        QCOMPARE(openBrands(path), QStringList{});
        saveBrands(path, {"Sony", "Küchen Co", "Sony"});
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The literal is split in two because a hex escape goes on through every hex digit after
        // it, and "c" is one; saved brands are UTF-8 lines ending in CRLF, duplicates kept.
        QCOMPARE(f.readAll(), QByteArray("Sony\r\nK\xc3\xbc" "chen Co\r\nSony\r\n"));
        QCOMPARE(openBrands(path), (QStringList{"Sony", "Küchen Co", "Sony"}));
    }

    void completion_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("keys");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("selStart");
        QTest::addColumn<int>("selLength");
        // "S" matches "Sony" and "Sony Ericsson" and completes to the longer one; the typed letter
        // stays unselected, so the selection starts at 1 and covers the other 13 - 1 = 12
        // characters.
        QTest::newRow("later brand extends the completion") << "S" << 1 << "Sony Ericsson" << 1 << 12;
        QTest::newRow("second letter") << "Sa" << 2 << "Samsung" << 2 << 5;
        // Matching is case-sensitive: a lowercase "s" finds no brand, so the text stays as typed
        // with an empty selection after the caret.
        QTest::newRow("case-sensitive") << "s" << 1 << "s" << 1 << 0;
        QTest::newRow("no match") << "X" << 1 << "X" << 1 << 0;
        QTest::newRow("empty") << "" << 0 << "" << 0 << 0;
    }
    void completion()
    {
        QFETCH(QString, typed);
        QFETCH(int, keys);
        QFETCH(QString, text);
        QFETCH(int, selStart);
        QFETCH(int, selLength);
        // In every row the number of keys equals the length of the typed text.
        const BrandCompletion c = completeBrand({"Sony", "Samsung", "Sony Ericsson"}, typed, keys);
        QCOMPARE(c.text, text);
        QCOMPARE(c.selectionStart, selStart);
        QCOMPARE(c.selectionLength, selLength);
    }
};

QTEST_GUILESS_MAIN(TestBrandList)
#include "tst_brandlist.moc"
