#include "DrawnCodes.h"
#include "scan/PictureCodes.h"

#include <QTest>

using namespace kvl;
using namespace kvl::test;

Q_DECLARE_METATYPE(QList<kvl::PictureCode>)

class TestPictureCodes : public QObject
{
    Q_OBJECT

private slots:
    // The drawn bars are a real EAN-13: the reader takes a clean label at its word.
    void drawnLabelReads()
    {
        QCOMPARE(codesIn(ean13Label("4006381333931")), QStringList{"4006381333931"});
    }

    void codesOnPhotos_data()
    {
        QTest::addColumn<QImage>("photo");
        QTest::addColumn<QList<PictureCode>>("found");
        const QSize camera(1600, 1200);
        QTest::newRow("EAN-13, turned, on a grainy photo")
            << photoWith(camera, {{ean13Label("4006381333931"), {700, 500}, 6}})
            << QList<PictureCode>{{"4006381333931", "EAN-13"}};
        // An EAN-13 beginning with 0 is a UPC-A code: the scanner types its twelve digits.
        QTest::newRow("UPC-A") << photoWith(camera, {{ean13Label("0036000291452"), {900, 700}, -4}})
                               << QList<PictureCode>{{"036000291452", "UPC-A"}};
        QTest::newRow("no code") << photoWith(camera, {}) << QList<PictureCode>{};
        QTest::newRow("QR and Code 128")
            << photoWith(camera, {{writtenSymbol(ZXing::BarcodeFormat::QRCode, "BOX-6", 300, 300), {400, 400}, 3},
                                  {writtenSymbol(ZXing::BarcodeFormat::Code128, "KV-1234/A", 420, 120), {1100, 800}, -2}})
            << QList<PictureCode>{{"BOX-6", "QR"}, {"KV-1234/A", "Code 128"}};
        // A web address is no code an entry can hold; a blank neither.
        QTest::newRow("QR codes no entry can hold")
            << photoWith(camera,
                         {{writtenSymbol(ZXing::BarcodeFormat::QRCode,
                                         "https://shop.example.com/products/pliers/combination-180mm?colour=red", 360,
                                         360),
                           {400, 500}, 0},
                          {writtenSymbol(ZXing::BarcodeFormat::QRCode, "two words", 300, 300), {1150, 600}, 0}})
            << QList<PictureCode>{};
        QTest::newRow("the same code twice, once")
            << photoWith(camera, {{ean13Label("4006381333931"), {450, 300}, 2}, {ean13Label("4006381333931"), {1100, 900}, -3}})
            << QList<PictureCode>{{"4006381333931", "EAN-13"}};
        // A camera's full picture, the label a small part of it.
        QTest::newRow("12-megapixel photo")
            << photoWith({4000, 3000}, {{ean13Label("9780201379624", 5, 260), {2600, 1400}, 5}})
            << QList<PictureCode>{{"9780201379624", "EAN-13"}};
        // Photographed from close by: the bars fill the picture.
        QTest::newRow("close-up") << photoWith({3000, 2000}, {{ean13Label("4006381333931", 26, 1600), {1500, 1000}, 1}})
                                  << QList<PictureCode>{{"4006381333931", "EAN-13"}};
    }

    void codesOnPhotos()
    {
        QFETCH(QImage, photo);
        QFETCH(QList<PictureCode>, found);
        QList<PictureCode> read = picturedCodes(photo);
        // The order of symbols on one picture is the reader's.
        std::sort(read.begin(), read.end(), [](const auto &a, const auto &b) { return a.text < b.text; });
        std::sort(found.begin(), found.end(), [](const auto &a, const auto &b) { return a.text < b.text; });
        QCOMPARE(read, found);
    }
};

QTEST_MAIN(TestPictureCodes)
#include "tst_picturecodes.moc"
