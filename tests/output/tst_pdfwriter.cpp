#include "DocReaders.h"
#include "FileSizeLimit.h"
#include "common/KvlError.h"
#include "output/PdfWriter.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>

using namespace kvl;

namespace {

// The pages of a PDF file: its page objects.
int pagesOf(const QByteArray &pdf)
{
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![s\\w])"));
    return int(QString::fromLatin1(pdf).count(page));
}

Document listOf(int entries, const QString &picture = {})
{
    Document doc;
    doc.heading = QStringLiteral("Pliers");
    doc.table = DocTable(entries + 2, 3);
    doc.table.cell(1, 1).text = QStringLiteral("Particulars");
    doc.table.cell(1, 2).text = QStringLiteral("Quantity");
    doc.table.cell(1, 3).text = QStringLiteral("Picture");
    for (int c = 1; c <= 3; ++c)
        doc.table.cell(1, c).bold = true;
    for (int r = 2; r <= entries + 1; ++r) {
        doc.table.cell(r, 1).text = QStringLiteral("Long nose pliers number %1").arg(r - 1);
        doc.table.cell(r, 2).text = QString::number(r);
        doc.table.cell(r, 3).picture = picture;
        doc.table.cell(r, 3).centreVertically = true;
    }
    doc.table.cell(entries + 2, 2).text = QStringLiteral("TOTAL: ");
    doc.table.cell(entries + 2, 3).text = QStringLiteral("Rs. 12.5");
    doc.table.cell(entries + 2, 3).bold = true;
    doc.table.cell(entries + 2, 3).red = true;
    return doc;
}

QByteArray pdfOf(const Document &doc, int *pages = nullptr)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const int n = writePdf(doc, buffer);
    if (pages)
        *pages = n;
    return buffer.data();
}

} // namespace

class TestPdfWriter : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private slots:
    void pagesFollowTheLength_data()
    {
        QTest::addColumn<int>("entries");
        QTest::addColumn<bool>("withPictures");
        QTest::addColumn<int>("minPages");
        QTest::addColumn<int>("maxPages");
        // One text line a row: about fifty rows a page.
        QTest::newRow("empty table") << 0 << false << 1 << 1;
        QTest::newRow("small list") << 5 << false << 1 << 1;
        // A picture below its line of text, shrunk to the width of a third of the page, makes a
        // row about 90 point high: seven rows a page.
        QTest::newRow("pictures") << 12 << true << 2 << 2;
    }
    void pagesFollowTheLength()
    {
        QFETCH(int, entries);
        QFETCH(bool, withPictures);
        QString picture;
        if (withPictures) {
            QImage image(300, 165, QImage::Format_RGB32);
            image.fill(Qt::darkGreen);
            picture = m_dir.filePath(QStringLiteral("pliers.jpg"));
            QVERIFY(image.save(picture, "JPG"));
        }
        int pages = 0;
        const QByteArray pdf = pdfOf(listOf(entries, picture), &pages);
        QFile look(QStringLiteral(KVL_GRAB_DIR "/pdfwriter-%1.pdf").arg(QString::fromLatin1(QTest::currentDataTag())));
        if (look.open(QIODevice::WriteOnly)) // for a look at the pages
            look.write(pdf);
        QVERIFY(pdf.startsWith("%PDF-"));
        QVERIFY(pdf.trimmed().endsWith("%%EOF"));
        QVERIFY(pdf.size() > 1000);
        QCOMPARE(pagesOf(pdf), pages);
        QFETCH(int, minPages);
        QFETCH(int, maxPages);
        QVERIFY2(pages >= minPages && pages <= maxPages, qPrintable(QString::number(pages)));
        QCOMPARE(pdf.contains("/Subtype /Image"), withPictures);
    }

    // A long list runs over as many pages as its rows need, whatever the height of the fonts the
    // machine has: twice the rows take twice the pages, give or take the last one.
    void longListsGrowPageByPage()
    {
        int pages200 = 0, pages400 = 0;
        const QByteArray pdf = pdfOf(listOf(200, {}), &pages200);
        pdfOf(listOf(400, {}), &pages400);
        QCOMPARE(pagesOf(pdf), pages200);
        QVERIFY2(pages200 >= 2, qPrintable(QString::number(pages200)));
        QVERIFY2(qAbs(pages400 - 2 * pages200) <= 1, qPrintable(QStringLiteral("%1 %2").arg(pages200).arg(pages400)));
    }

    void picturesThatCannotBeReadAreLeftOut()
    {
        int pages = 0;
        const QByteArray pdf = pdfOf(listOf(3, m_dir.filePath(QStringLiteral("missing.jpg"))), &pages);
        QCOMPARE(pages, 1);
        QVERIFY(!pdf.contains("/Subtype /Image"));
    }

    void savedWholeOrNotAtAll()
    {
        const QString file = m_dir.filePath(QStringLiteral("list.pdf"));
        QCOMPARE(savePdf(listOf(2), file), 1);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().startsWith("%PDF-"));

        QVERIFY_THROWS_EXCEPTION(KvlError,
                                 savePdf(listOf(2), m_dir.filePath(QStringLiteral("no/such/folder/list.pdf"))));

        // A disk that fills up: the system's reason, and no cut-off document.
        const QString full = m_dir.filePath(QStringLiteral("full.pdf"));
        QString why;
        {
            const test::FileSizeLimit limit(512);
            QVERIFY(limit.active());
            try {
                savePdf(listOf(200), full);
            } catch (const KvlError &e) {
                why = e.description();
            }
        }
        QVERIFY2(why.contains(QString::fromLocal8Bit(strerror(EFBIG))), qPrintable(why));
        QVERIFY(!QFileInfo::exists(full));
    }

    // The paper follows the table's width: A4 upright while every word fits so, across and
    // wider when the columns need it.
    void paperFollowsTheTableWidth_data()
    {
        QTest::addColumn<int>("fields");
        QTest::addColumn<bool>("upright");
        QTest::newRow("3 fields") << 3 << true;
        QTest::newRow("15 fields") << 15 << false;
        QTest::newRow("50 fields") << 50 << false;
    }
    void paperFollowsTheTableWidth()
    {
        QFETCH(int, fields);
        QFETCH(bool, upright);
        const QByteArray pdf = pdfOf(test::printedListOf(fields));
        QFile look(QStringLiteral(KVL_GRAB_DIR "/pdfwriter-%1.pdf").arg(QString::fromLatin1(QTest::currentDataTag())));
        if (look.open(QIODevice::WriteOnly)) // for a look at the pages
            look.write(pdf);
        static const QRegularExpression box(QStringLiteral("/MediaBox\\s*\\[\\s*0\\s+0\\s+([\\d.]+)\\s+([\\d.]+)"));
        const QRegularExpressionMatch m = box.match(QString::fromLatin1(pdf));
        QVERIFY(m.hasMatch());
        const double width = m.captured(1).toDouble();
        const double height = m.captured(2).toDouble();
        QCOMPARE(qAbs(width - 595.3) < 1 && qAbs(height - 841.9) < 1, upright);
        QVERIFY(upright || width > height);
    }
};

QTEST_MAIN(TestPdfWriter)
#include "tst_pdfwriter.moc"
