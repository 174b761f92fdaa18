/*
 * Tests label geometry, sheets and output without a window. LabelLayout gives cell rectangles and
 * hit tests, layoutProblem and savedLayouts refuse layouts that do not fit, and LabelSheet places
 * labels from a start cell over pages. It also plans each label's text and code and paints or
 * writes them as PDF. Pages are drawn into 300 dpi images. When ZXing is built in, the codes in
 * those images are decoded and compared with the entries; otherwise only their placement is
 * checked.
 */
#include "labels/LabelLayout.h"
#include "labels/LabelSheet.h"

#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#ifdef KVL_HAVE_ZXING
#define ZX_USE_UTF8
#include <ZXing/ReadBarcode.h>
#endif

using namespace kvl;

// Registers both types so that QTest data columns can carry them through QFETCH.
Q_DECLARE_METATYPE(kvl::LabelLayout)
Q_DECLARE_METATYPE(kvl::LabelCode)

namespace {

constexpr double Dpi = 300;
// 300 / 25.4 ≈ 11.81 dots a millimetre, the scale used by every painted page and plan here.
constexpr double DotsPerMm = Dpi / 25.4;

LabelLayout builtIn(const QString &start)
{
    // The first built-in layout whose name starts with the prefix is used; qFatal stops the run
    // when none matches.
    for (const LabelLayout &l : builtInLayouts())
        if (l.name.startsWith(start))
            return l;
    qFatal("no built-in layout %s", qPrintable(start));
}

// A page of the sheet drawn by the program at 300 dpi, kept under grabs/ for a look.
QImage render(const LabelSheet &sheet, int page, const QString &name)
{
    const LabelLayout &l = sheet.layout();
    // The image is as big as the page in dots: an A4 width of 210 mm gives qRound(210 × 11.81) =
    // 2480 dots.
    QImage image(qRound(l.page.width() * DotsPerMm), qRound(l.page.height() * DotsPerMm), QImage::Format_RGB32);
    // 300 / 0.0254 ≈ 11811 dots a metre, so font metrics taken on this image match the 300 dpi
    // scale.
    image.setDotsPerMeterX(qRound(Dpi / 0.0254));
    image.setDotsPerMeterY(qRound(Dpi / 0.0254));
    image.fill(Qt::white);
    QPainter painter(&image);
    sheet.paintPage(painter, page, DotsPerMm);
    painter.end();
    QDir().mkpath(KVL_GRAB_DIR);
    image.save(QStringLiteral(KVL_GRAB_DIR "/%1.png").arg(name));
    return image;
}

LabelEntry entry(const QString &particulars, const QString &code, const QString &price = QStringLiteral("12.50"))
{
    // Brand, bin and a default price are filled so that every content line has text to place.
    LabelEntry e;
    e.particulars = particulars;
    e.brand = QStringLiteral("Stanley");
    e.bin = QStringLiteral("A3");
    e.price = price;
    e.code = code;
    return e;
}

bool near(double a, double b, double tolerance = 0.01)
{
    // The tolerance is absolute, in the unit of the values compared (mm in most calls).
    return std::abs(a - b) <= tolerance;
}

// The runs of dark and light pixels along one row, from the first dark one to the last.
QList<int> runsAlong(const QImage &image, int y, int from, int to)
{
    // Pixels below gray 128 count as dark. Light pixels before the first dark one are skipped, and
    // a trailing light run is dropped. For example, light, light, dark, dark, light, dark gives
    // {2, 1, 1}.
    QList<int> runs;
    bool dark = false;
    int run = 0;
    bool started = false;
    for (int x = from; x < to; ++x) {
        const bool d = qGray(image.pixel(x, y)) < 128;
        if (!started) {
            if (!d)
                continue;
            started = true;
            dark = true;
        }
        if (d == dark) {
            ++run;
        } else {
            runs.append(run);
            dark = d;
            run = 1;
        }
    }
    if (started && dark)
        runs.append(run);
    return runs;
}

} // namespace

class TestLabelSheet : public QObject
{
    Q_OBJECT

private slots:
    void cells_data()
    {
        QTest::addColumn<LabelLayout>("layout");
        QTest::addColumn<int>("cell");
        QTest::addColumn<QRectF>("rect");
        const LabelLayout a4of21 = builtIn("A4, 21");
        // A cell's rectangle is the left and top margins plus its column and row times the label
        // size plus the gap. Cell 4 of a 3-column sheet is row 1, column 1, so x = 7.2 + 66 with a
        // 66 mm column pitch.
        QTest::newRow("A4 21, first") << a4of21 << 0 << QRectF(7.2, 15.15, 63.5, 38.1);
        QTest::newRow("A4 21, fifth: second row, middle") << a4of21 << 4 << QRectF(7.2 + 66, 15.15 + 38.1, 63.5, 38.1);
        QTest::newRow("A4 21, last") << a4of21 << 20 << QRectF(7.2 + 132, 15.15 + 6 * 38.1, 63.5, 38.1);
        // Cell 64 of 5 columns is row 12, column 4, with a 40.6 mm column pitch and 21.2 mm rows.
        QTest::newRow("A4 65, last") << builtIn("A4, 65") << 64 << QRectF(4.75 + 4 * 40.6, 10.7 + 12 * 21.2, 38.1, 21.2);
        QTest::newRow("A4 14, second") << builtIn("A4, 14") << 1 << QRectF(4.65 + 101.6, 15.15, 99.1, 38.1);
        QTest::newRow("Letter 30, first") << builtIn("US Letter") << 0 << QRectF(4.7625, 12.7, 66.675, 25.4);
        QTest::newRow("roll") << builtIn("Roll, 62") << 0 << QRectF(0, 0, 62, 29);
        LabelLayout custom;
        custom.page = {100, 150};
        custom.rows = 3;
        custom.columns = 2;
        custom.top = 5;
        custom.left = 4;
        custom.columnGap = 3;
        custom.rowGap = 2;
        custom.label = {45, 40};
        // Cell 5 of 2 columns is row 2, column 1: x = 4 + (45 + 3) = 52 and y = 5 + 2 × (40 + 2) =
        // 89.
        QTest::newRow("custom, last") << custom << 5 << QRectF(4 + 48, 5 + 84, 45, 40);
    }

    void cells()
    {
        QFETCH(LabelLayout, layout);
        QFETCH(int, cell);
        QFETCH(QRectF, rect);
        // A layout that does not fit would make the expected rectangle meaningless, so it is
        // checked first.
        QVERIFY2(layoutProblem(layout).isEmpty(), qPrintable(layoutProblem(layout)));
        const QRectF got = layout.cell(cell);
        QVERIFY2(near(got.x(), rect.x()) && near(got.y(), rect.y()) && near(got.width(), rect.width()) &&
                     near(got.height(), rect.height()),
                 qPrintable(QStringLiteral("%1 %2 %3 %4").arg(got.x()).arg(got.y()).arg(got.width()).arg(got.height())));
        // cellAt inverts cell: a cell's centre maps back to its own index.
        QCOMPARE(layout.cellAt(got.center()), cell);
        // Between labels nothing is chosen.
        if (layout.columnGap > 0 && cell + 1 < layout.perPage() && (cell + 1) % layout.columns)
            QCOMPARE(layout.cellAt(QPointF(got.right() + layout.columnGap / 2, got.center().y())), -1);
    }

    void everyBuiltInFitsItsPage()
    {
        for (const LabelLayout &l : builtInLayouts()) {
            QVERIFY2(layoutProblem(l).isEmpty(), qPrintable(l.name));
            const QRectF last = l.cell(l.perPage() - 1);
            // Standard sheets are centred on the page.
            QVERIFY2(near(l.page.width() - last.right(), l.left, 0.11), qPrintable(l.name));
            QVERIFY2(near(l.page.height() - last.bottom(), l.top, 0.01), qPrintable(l.name));
        }
    }

    void layoutsThatDoNotFitAreRefused_data()
    {
        QTest::addColumn<LabelLayout>("layout");
        QTest::addColumn<QString>("problem");
        LabelLayout wide = builtIn("A4, 24");
        wide.columnGap = 2.5;
        wide.left = 7.2;
        // 3 × 70 + 2 × 2.5 + 7.2 = 222.2 mm against a 210 mm page width.
        QTest::newRow("too wide") << wide
                                  << "3 columns of 70 mm with 2.5 mm gaps, 7.2 mm from the left edge, need 222.2 mm; "
                                     "the page is 210 mm wide.";
        LabelLayout high = builtIn("A4, 21");
        high.rows = 8;
        // 8 × 38.1 + 15.15 = 319.95 mm against a 297 mm page height.
        QTest::newRow("too high") << high
                                  << "8 rows of 38.1 mm with 0 mm gaps, 15.15 mm from the top edge, need 319.95 mm; "
                                     "the page is 297 mm high.";
        LabelLayout roll = builtIn("Roll, 54");
        // A 55 mm label on a 54 mm roll: one column with no gaps or margin still needs 55 mm.
        roll.label = {55, 25};
        QTest::newRow("roll label wider than the roll")
            << roll << "1 column of 55 mm with 0 mm gaps, 0 mm from the left edge, need 55 mm; the page is 54 mm wide.";
        LabelLayout none = builtIn("A4, 21");
        none.columns = 0;
        QTest::newRow("no columns") << none << "A sheet needs at least one row and one column of labels.";
        LabelLayout flat = builtIn("A4, 21");
        flat.label.setHeight(0);
        QTest::newRow("no height") << flat << "The labels must be wider and higher than 0 mm.";
    }

    void layoutsThatDoNotFitAreRefused()
    {
        QFETCH(LabelLayout, layout);
        QFETCH(QString, problem);
        QCOMPARE(layoutProblem(layout), problem);
        QSettings settings(m_dir.filePath("refused.ini"), QSettings::IniFormat);
        layout.name = QStringLiteral("Mine");
        // save gives the same problem text as layoutProblem and stores nothing, so the list stays
        // empty.
        QCOMPARE(savedLayouts::save(settings, layout), problem);
        QVERIFY(savedLayouts::all(settings).isEmpty());
    }

    void savedLayoutsKeepTheirValues()
    {
        QSettings settings(m_dir.filePath("saved.ini"), QSettings::IniFormat);
        LabelLayout mine = centredLayout(QStringLiteral("Shelf strip"), {210, 297}, 10, 2, {90, 25}, 5, 2);
        mine.border = true;
        mine.content = {false, true, true, false, QStringLiteral("Colour"), LabelCode::QrCode};
        QCOMPARE(savedLayouts::save(settings, mine), QString());
        // The second save under the same name replaces the first, so only the nine-row version is
        // read back.
        mine.rows = 9; // saving again under the same name replaces it
        QCOMPARE(savedLayouts::save(settings, mine), QString());
        LabelLayout builtInName = mine;
        builtInName.name = builtIn("Roll, 62").name.toUpper();
        // A name that differs from a built-in one only in case is refused, so names are compared
        // without case.
        QVERIFY(savedLayouts::save(settings, builtInName).contains("built-in"));
        // A second QSettings object on the same file shows that every field, including border and
        // content, survives a round trip through the file.
        QSettings again(m_dir.filePath("saved.ini"), QSettings::IniFormat);
        QCOMPARE(savedLayouts::all(again), QList<LabelLayout>{mine});
        savedLayouts::setLast(again, mine);
        QCOMPARE(savedLayouts::last(again), std::optional<LabelLayout>(mine));
        // Removal also ignores case: "shelf STRIP" removes "Shelf strip".
        savedLayouts::remove(again, QStringLiteral("shelf STRIP"));
        QVERIFY(savedLayouts::all(again).isEmpty());
    }

    void startCellAndPages()
    {
        // 20 labels from cell 5 of 21: labels 0 to 15 fill cells 5 to 20 of page 0, and labels 16
        // to 19 start again at cell 0 of page 1.
        const LabelSheet sheet(builtIn("A4, 21"), QList<LabelEntry>(20, entry("x", {})), 5);
        QCOMPARE(sheet.pageCount(), 2);
        QCOMPARE(sheet.pageOf(0), 0);
        QCOMPARE(sheet.cellOf(0), sheet.layout().cell(5));
        QCOMPARE(sheet.pageOf(15), 0);
        QCOMPARE(sheet.pageOf(16), 1);
        QCOMPARE(sheet.cellOf(16), sheet.layout().cell(0));
    }

    void textStaysInsideTheLabel_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<LabelCode>("code");
        for (const char *l : {"A4, 21", "A4, 65", "Roll, 54"})
            for (LabelCode c : {LabelCode::None, LabelCode::Barcode, LabelCode::QrCode})
                QTest::addRow("%s, code %d", l, int(c)) << QString::fromLatin1(l) << c;
    }

    void textStaysInsideTheLabel()
    {
        QFETCH(QString, layout);
        QFETCH(LabelCode, code);
        LabelLayout l = builtIn(layout);
        // Every line is turned on, so the label has as much text as it can hold, with the row's
        // code kind or none.
        l.content = {true, true, true, true, QStringLiteral("Colour"), code};
        const QString long1 = QStringLiteral("Combination pliers with insulated handles, chrome vanadium, 200 mm long");
        const QString accented = QStringLiteral("Tournevis à tête cruciforme, poignée ergonomique ÉÀÇÜ, très long");
        const QString cyrillic = QStringLiteral("Плоскогубцы комбинированные с изолированными ручками");
        // The CJK name is repeated three times so that it is far longer than any of these labels
        // can show.
        const QString cjk = QStringLiteral("组合钳绝缘手柄铬钒钢二百毫米长度的工具非常长的名称").repeated(3);
        QList<LabelEntry> entries;
        for (const QString &text : {long1, accented, cyrillic, cjk}) {
            LabelEntry e = entry(text, QStringLiteral("4006381333931"), QStringLiteral("123456.5"));
            e.brand = text;
            e.userField = text;
            entries.append(e);
        }
        const LabelSheet sheet(l, entries);
        // A 1 × 1 image at 300 dpi serves as the paint device whose font metrics the plan uses.
        QImage device(1, 1, QImage::Format_RGB32);
        device.setDotsPerMeterX(qRound(Dpi / 0.0254));
        device.setDotsPerMeterY(qRound(Dpi / 0.0254));
        for (int i = 0; i < entries.size(); ++i) {
            const QRectF cell = sheet.cellOf(i);
            const LabelPlan plan = sheet.plan(i, &device, DotsPerMm);
            QVERIFY(!plan.lines.isEmpty());
            // The long name is cut with an ellipsis (U+2026) but keeps more than three characters.
            QVERIFY2(plan.lines.first().text.endsWith(QChar(0x2026)),
                     qPrintable(plan.lines.first().text + " " + QString::number(plan.lines.size())));
            QVERIFY(plan.lines.first().text.size() > 3);
            QList<LabelPlan::Line> lines = plan.lines;
            // The digits printed with the code are checked alongside the text lines.
            if (plan.codeText)
                lines.append(*plan.codeText);
            for (const LabelPlan::Line &line : lines) {
                QVERIFY2(cell.contains(line.rect), qPrintable(line.text));
                // The text's advance is measured on the same device and turned back into mm. It
                // must fit its rect with 0.01 mm to spare.
                const double width = QFontMetricsF(line.font, &device).horizontalAdvance(line.text) / DotsPerMm;
                QVERIFY2(width <= line.rect.width() + 0.01, qPrintable(line.text));
            }
            if (code != LabelCode::None) {
                QVERIFY2(plan.symbol, qPrintable(layout));
                QVERIFY(cell.contains(plan.symbolRect));
                for (const LabelPlan::Line &line : lines)
                    QVERIFY(!line.rect.intersects(plan.symbolRect) || &line == &lines.last());
            }
        }
        // The price as the program writes amounts.
        bool price = false;
        for (const LabelPlan::Line &line : sheet.plan(0, &device, DotsPerMm).lines)
            price = price || line.text == QStringLiteral("Rs. 123456.5");
        // The price line is required only on labels at least 30 mm high.
        QVERIFY(price || l.label.height() < 30);
    }

    // The shop's check: every code of a sheet drawn at 300 dpi reads back as its entry's, in its cell.
    void codesReadBack_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<LabelCode>("code");
        QTest::addColumn<QString>("freeText"); // a Code 128 that fits the label
        QTest::newRow("A4 21, barcodes") << "A4, 21" << LabelCode::Barcode << "BOLT-M8x40";
        QTest::newRow("A4 21, QR codes") << "A4, 21" << LabelCode::QrCode << "BOLT-M8x40";
        // Narrower A4 65 labels get a shorter free text for the Code 128.
        QTest::newRow("A4 65, barcodes") << "A4, 65" << LabelCode::Barcode << "M8-40";
        QTest::newRow("roll 54 x 25, barcode") << "Roll, 54" << LabelCode::Barcode << "BOLT-M8x40";
        QTest::newRow("roll 57 x 32, QR code") << "Roll, 57" << LabelCode::QrCode << "BOLT-M8x40";
    }

    void codesReadBack()
    {
        QFETCH(QString, layout);
        QFETCH(LabelCode, code);
        QFETCH(QString, freeText);
        LabelLayout l = builtIn(layout);
        l.content.code = code;
        l.border = true;
        // Six codes of different lengths: 13, free text, 13, 12, 8 and 8 characters.
        const QList<LabelEntry> entries{entry("Long nose pliers", "4006381333931"),
                                        entry("Bolt", freeText),
                                        entry("In-store item", "2000000000015"),
                                        entry("UPC item", "036000291452"),
                                        entry("Small item", "96385074"),
                                        entry("UPC-E item", "01234505")};
        const bool roll = l.perPage() == 1;
        const QString name = QString(QTest::currentDataTag()).replace(QRegularExpression("[^A-Za-z0-9]+"), "-");
        // A roll holds one label a page, so three one-label sheets are drawn; a sheet layout draws
        // all six labels from cell 2.
        for (int i = 0; i < (roll ? 3 : 1); ++i) {
            // A sheet layout starts at cell 2, so the placement is not tied to cell 0.
            const LabelSheet sheet(l, roll ? QList<LabelEntry>{entries[i]} : entries, roll ? 0 : 2);
            QCOMPARE(sheet.problems(), QStringList());
            // The data tag becomes the image file name, with each run of other characters made
            // into '-': "A4 21, barcodes" becomes "A4-21-barcodes".
            const QImage image = render(sheet, 0, name + QString::number(i));
            checkCodes(sheet, image);
        }
    }

    // Each bar of an EAN-13 is a whole number of modules wide, the quiet zones clear.
    void barsAreWholeModules()
    {
        LabelLayout l = builtIn("A4, 21");
        const LabelSheet sheet(l, {entry("Pliers", "4006381333931")});
        const QImage image = render(sheet, 0, "ean13-bars");
        QImage device(1, 1, QImage::Format_RGB32);
        device.setDotsPerMeterX(image.dotsPerMeterX());
        device.setDotsPerMeterY(image.dotsPerMeterY());
        const LabelPlan plan = sheet.plan(0, &device, DotsPerMm);
        QVERIFY(plan.symbol);
        // The module must lie between 0.264 and 0.363 mm. At 300 dpi, 3 dots is only 0.254 mm and
        // 5 dots is 0.423 mm, so only 4 dots (0.339 mm) fits.
        QVERIFY(plan.module >= 0.264 - 1e-9 && plan.module <= 0.33 * 1.1);
        const double dots = plan.module * DotsPerMm;
        QVERIFY2(near(dots, std::round(dots), 1e-6), "the module is a whole number of dots");
        // The scan row is 2 mm below the symbol's top, across the bars.
        const int y = qRound((plan.symbolRect.top() + 2) * DotsPerMm);
        const int from = qRound(plan.symbolRect.left() * DotsPerMm);
        const int to = qRound(plan.symbolRect.right() * DotsPerMm);
        // Quiet zones: nothing dark within 11 modules before the first bar and 7 after the last.
        const QList<int> runs = runsAlong(image, y, from - 2, to + 2);
        int modules = 0;
        for (int run : runs) {
            // Each bar and space is a whole number of modules, between 1 and 4 wide.
            QVERIFY2(run % qRound(dots) == 0, qPrintable(QString::number(run)));
            QVERIFY(run / qRound(dots) >= 1 && run / qRound(dots) <= 4);
            modules += run / qRound(dots);
        }
        // An EAN-13 is 95 modules, made of 30 bars and the 29 spaces between them.
        QCOMPARE(runs.size(), 59); // 30 bars and 29 spaces
        QCOMPARE(modules, 95);
        int firstDark = from;
        while (qGray(image.pixel(firstDark, y)) >= 128)
            ++firstDark;
        // With 4 dots a module, the first bar starts 44 dots after the symbol's left edge.
        QCOMPARE(firstDark - from, 11 * qRound(dots));
        // The digits are under the bars, inside the label.
        QVERIFY(sheet.cellOf(0).contains(plan.symbolRect));
    }

    void codesThatCannotBeDrawnAreSaid()
    {
        LabelLayout l = builtIn("A4, 65");
        const QString longCode = QString(40, 'W');
        LabelEntry a = entry("Long code", longCode);
        // Two labels carry the same long code, yet only one problem is listed for them.
        const LabelSheet sheet(l, {a, a, entry("Fine", "96385074")});
        QCOMPARE(sheet.problems().size(), 1);
        // 40 characters take 495 modules with the quiet zones, 0.254 mm each; the label has 36 mm.
        QCOMPARE(sheet.problems().first(),
                 "Long code (" + longCode + "): the code needs 125.7 mm of width, the label has 36 mm.");
        QImage device(1, 1, QImage::Format_RGB32);
        // Here the scale is 4 dots a mm, on a device left at its default resolution.
        const LabelPlan plan = sheet.plan(0, &device, 4);
        // The label whose code cannot fit gets a note inside its cell instead, while the third
        // label still gets its symbol.
        QVERIFY(!plan.symbol);
        QVERIFY(plan.note);
        QVERIFY(sheet.cellOf(0).contains(plan.note->rect));
        QVERIFY(sheet.plan(2, &device, 4).symbol);
    }

    void pdfHasTheLayoutsPages()
    {
        QDir().mkpath(KVL_GRAB_DIR);
        const QString path = QStringLiteral(KVL_GRAB_DIR "/roll.pdf");
        // Two entries on a roll with one label a page give two pages.
        const LabelSheet sheet(builtIn("Roll, 62"), {entry("A", "96385074"), entry("B", "BOLT-M8x40")});
        QCOMPARE(writeLabelsPdf(sheet, path), QString());
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray pdf = f.readAll();
        QVERIFY(pdf.startsWith("%PDF"));
        // Page objects are counted with a newline, carriage return or space after "/Type /Page",
        // which leaves out "/Pages".
        QCOMPARE(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page "), 2);
        // 62 x 29 mm in whole points, wider than high.
        const QRegularExpressionMatch box =
            QRegularExpression(R"(/MediaBox \[0 0 ([0-9.]+) ([0-9.]+)\])").match(QString::fromLatin1(pdf));
        QVERIFY(box.hasMatch());
        // 62 mm is 62 / 25.4 × 72 ≈ 175.7 points and 29 mm ≈ 82.2 points, each within half a
        // point.
        QVERIFY(near(box.captured(1).toDouble(), 62 / 25.4 * 72, 0.5));
        QVERIFY(near(box.captured(2).toDouble(), 29 / 25.4 * 72, 0.5));
        // Writing into a folder that does not exist returns a message instead of an empty string.
        QVERIFY(writeLabelsPdf(sheet, m_dir.filePath("no/such/folder/x.pdf")).contains("cannot be written"));
    }

private:
    void checkCodes(const LabelSheet &sheet, const QImage &image)
    {
        // The device takes the image's resolution, so plans measured on it match what was painted.
        QImage device(1, 1, QImage::Format_RGB32);
        device.setDotsPerMeterX(image.dotsPerMeterX());
        device.setDotsPerMeterY(image.dotsPerMeterY());
#ifdef KVL_HAVE_ZXING
        for (int i = 0; i < sheet.labelCount(); ++i) {
            const LabelPlan plan = sheet.plan(i, &device, DotsPerMm);
            QVERIFY(plan.symbol);
            const QRectF cell = sheet.cellOf(i);
            QVERIFY(cell.contains(plan.symbolRect));
            // Only the cell is read: a code found there is in its cell.
            const QRect dots = QRectF(cell.topLeft() * DotsPerMm, cell.size() * DotsPerMm).toAlignedRect();
            const QImage gray = image.copy(dots).convertToFormat(QImage::Format_Grayscale8);
            ZXing::DecodeHints hints;
            // One symbol is enough, as each cell holds one code.
            hints.setMaxNumberOfSymbols(1);
            const ZXing::Result r = ZXing::ReadBarcode(
                ZXing::ImageView(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                                 int(gray.bytesPerLine())),
                hints);
            QVERIFY2(r.isValid(), qPrintable(sheet.label(i).code));
            QString text = QString::fromStdString(r.text());
            // A UPC-A reads as the EAN-13 with a leading 0.
            if (text.size() == 13 && sheet.label(i).code.size() == 12 && text.startsWith('0'))
                text = text.mid(1);
            QCOMPARE(text, sheet.label(i).code);
            // Where the dark modules begin and end, quiet zones left out.
            double left = 1e9, right = -1e9, top = 1e9;
            for (const QRectF &bar : plan.symbol->bars) {
                left = std::min(left, plan.symbolAt.x() + bar.left() * plan.module);
                right = std::max(right, plan.symbolAt.x() + bar.right() * plan.module);
                top = std::min(top, plan.symbolAt.y() + bar.top() * plan.module);
            }
            const auto &p = r.position();
            // ZXing's corners are in dots of the cut-out cell, so they are turned into mm and
            // moved by the cell's origin.
            const QPointF tl = QPointF(p.topLeft().x, p.topLeft().y) / DotsPerMm + cell.topLeft();
            const QPointF tr = QPointF(p.topRight().x, p.topRight().y) / DotsPerMm + cell.topLeft();
            // The read and drawn left and right edges must agree within 0.2 mm; the top is
            // compared only for matrix symbols.
            QVERIFY2(std::abs(tl.x() - left) <= 0.2 && std::abs(tr.x() - right) <= 0.2,
                     qPrintable(QStringLiteral("%1: %2..%3 read, %4..%5 drawn")
                                    .arg(text).arg(tl.x()).arg(tr.x()).arg(left).arg(right)));
            if (plan.symbol->shape == BarcodeSymbol::Shape::Matrix)
                QVERIFY2(std::abs(tl.y() - top) <= 0.2, qPrintable(text));
        }
#else
        for (int i = 0; i < sheet.labelCount(); ++i) {
            // Without a decoder, each label is still checked to have a symbol inside its cell.
            const LabelPlan plan = sheet.plan(i, &device, DotsPerMm);
            QVERIFY(plan.symbol);
            QVERIFY(sheet.cellOf(i).contains(plan.symbolRect));
        }
#endif
    }

    // Holds the settings files and the base of the unwritable path; QTemporaryDir removes it when
    // the test object is destroyed.
    QTemporaryDir m_dir;
};

QTEST_MAIN(TestLabelSheet)
#include "tst_labelsheet.moc"
