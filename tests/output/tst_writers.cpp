/*
 * Tests the RTF and HTML writers and the helpers around them: escaping, borders, bold, red and
 * centred cells, embedded and copied pictures, column widths from tablePage, and failed saves. RTF
 * is written into memory; HTML is saved as a page in the temporary folder and read back. The
 * results are then parsed by readRtf and readHtml or searched for exact RTF control words and CSS
 * rules. Test pictures are made on the fly in m_dir, which lives as long as the test object and so
 * holds the files of every test. Disk-full cases run the saves under a test::FileSizeLimit and
 * expect the EFBIG reason and no leftover file.
 */
#include "DocReaders.h"
#include "FileSizeLimit.h"
#include "common/KvlError.h"
#include "output/HtmlWriter.h"
#include "output/OutputFiles.h"
#include "output/RtfWriter.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>

using namespace kvl;
using namespace kvl::test;

class TestWriters : public QObject
{
    Q_OBJECT

private:
    // Holds every picture and page of a run; pages saved under the same name overwrite one
    // another.
    QTemporaryDir m_dir;

    // Writes into memory, so nothing touches the disk; the buffer must be open for writing before
    // writeRtf is called.
    static QByteArray rtfOf(const Document &doc)
    {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        writeRtf(doc, buffer);
        return buffer.data();
    }

    // saveHtmlPage writes only to a path, so the page is saved in m_dir as name plus ".htm" and
    // read back. An unreadable page returns an empty array, which makes the later checks fail
    // rather than this one.
    QByteArray htmlOf(const Document &doc, const QString &name = QStringLiteral("page"))
    {
        const QString page = m_dir.filePath(name + QStringLiteral(".htm"));
        saveHtmlPage(doc, page);
        QFile f(page);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Saves an image of one flat colour, 60 by 40 pixels by default, in the given format. qFatal
    // stops the whole run, since every check after a missing picture would be meaningless.
    QString picture(const QString &name, const char *format, QSize size = {60, 40})
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        const QString path = m_dir.filePath(name);
        if (!image.save(path, format))
            qFatal("cannot write the test picture");
        return path;
    }

    // The cell definitions of each row of the RTF: for each cell, which of its borders are
    // drawn ("tlbr") and whether it is centred vertically ("c").
    static QList<QStringList> bordersOf(const QByteArray &rtf)
    {
        // Keeps only the table row definitions, the lines starting with \trowd.
        QList<QStringList> rows;
        for (const QByteArray &part : rtf.split('\n')) {
            if (!part.startsWith("\\trowd"))
                continue;
            QStringList cells;
            // Splitting on 'x' cuts each piece at a \cellx, so each piece carries the \cl words of
            // one cell. A piece ending in "\cell" was cut at a \cellx, so a cell without any \cl
            // word is still counted. The first piece is known by its \trgaph.
            for (const QByteArray &cell : part.split('x')) { // each ends in \cellx
                if (!cell.contains("trgaph") && !cell.contains("\\cl") && !cell.endsWith("\\cell"))
                    continue;
                QString b;
                if (cell.contains("\\clvertalc"))
                    b += QLatin1Char('c');
                // The letters come in the order t, l, b, r, so a cell with all four borders reads
                // "tlbr" and a centred one "ctlbr".
                for (const char *side : {"t", "l", "b", "r"})
                    if (cell.contains(QByteArray("\\clbrdr") + side + "\\brdrs"))
                        b += QLatin1Char(*side);
                cells << b;
            }
            rows << cells;
        }
        return rows;
    }

    // The width of a text in the document font, in points.
    static double pointsOf(const QString &text, bool bold)
    {
        // Measures at a size of 100 pixels for precision and divides by 10, giving the width at
        // size 10, counted as points: a word 450 pixels wide counts as 45 pt. The serif hint lets
        // font matching pick a similar face when Times New Roman is missing.
        QFont font(QStringLiteral("Times New Roman"));
        font.setStyleHint(QFont::Serif);
        font.setPixelSize(100);
        font.setBold(bold);
        return QFontMetricsF(font).horizontalAdvance(text) / 10;
    }

    static qint64 controlValue(const QByteArray &rtf, const char *word)
    {
        // Captures the digits right after the first occurrence of the control word: "\paperw11906"
        // gives 11906. If the word is missing, the capture is empty and toLongLong returns 0.
        const QRegularExpression re(QStringLiteral("\\\\%1(\\d+)").arg(QLatin1String(word)));
        return re.match(QString::fromLatin1(rtf)).captured(1).toLongLong();
    }

private slots:
    void escapedTextsReadBackUnchanged_data()
    {
        // "shown" equals "text" except in two rows: line breaks, where "\r\n" and "\n" both read
        // back as "\n", and control characters, which are dropped.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("markup") << "<b>bold</b>"
                                << "<b>bold</b>";
        QTest::newRow("ampersand") << "Nuts & Bolts &amp;"
                                   << "Nuts & Bolts &amp;";
        QTest::newRow("rtf group") << "{\\b x}"
                                   << "{\\b x}";
        QTest::newRow("unbalanced") << "}}}\\par{"
                                    << "}}}\\par{";
        QTest::newRow("quotes") << "6\" \"long\" 'nail'"
                                << "6\" \"long\" 'nail'";
        QTest::newRow("cyrillic, greek, cjk")
            << QString::fromUtf8("Ключ Ωμέγα 鍵 ünï") << QString::fromUtf8("Ключ Ωμέγα 鍵 ünï");
        QTest::newRow("outside the BMP") << QString::fromUtf8("box 📦 end") << QString::fromUtf8("box 📦 end");
        QTest::newRow("line breaks") << "one\r\ntwo\nthree"
                                     << "one\ntwo\nthree";
        QTest::newRow("control characters") << QString("a") + QChar(1) + QChar(0x1b) + "b"
                                            << "ab";
        QTest::newRow("script") << "<script>alert(1)</script>"
                                << "<script>alert(1)</script>";
    }

    void escapedTextsReadBackUnchanged()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        Document doc;
        // The heading and the first cell hold the same text, so both the header and the table
        // escaping are tested; "after" in the second cell shows that nothing spilled past the
        // first cell.
        doc.heading = text;
        doc.table = DocTable(1, 2);
        doc.table.cell(1, 1).text = text;
        doc.table.cell(1, 2).text = QStringLiteral("after");

        const QByteArray rtf = rtfOf(doc);
        for (const char c : rtf)
            QVERIFY2(uchar(c) < 128, "the RTF holds only ASCII");
        const ReadDocument r = readRtf(rtf);
        QVERIFY(r.wellFormed);
        QCOMPARE(r.heading, shown);
        QCOMPARE(r.rows, (QList<QStringList>{{shown, QStringLiteral("after")}}));

        const ReadDocument h = readHtml(htmlOf(doc));
        QVERIFY(h.wellFormed);
        QCOMPARE(h.heading, shown);
        QCOMPARE(h.rows, (QList<QStringList>{{shown, QStringLiteral("after")}}));
    }

    void escapesAsWritten()
    {
        // Braces and backslashes get a backslash before them.
        QCOMPARE(rtfText(u"{\\b x}"), QByteArray("\\{\\\\b x\\}"));
        QCOMPARE(rtfText(u"Я"), QByteArray("\\u1071?"));
        // U+1F600 lies outside the BMP and is written as its two UTF-16 halves, each as a signed
        // 16-bit number: 0xD83D is 55357 − 65536 = −10179, and 0xDE00 is 56832 − 65536 = −8704.
        QCOMPARE(rtfText(QString::fromUtf8("😀")), QByteArray("\\u-10179?\\u-8704?"));
        QCOMPARE(rtfText(u"a\r\nb"), QByteArray("a\\line b"));
        // The five HTML-special characters become entities, and a line break becomes <br/>.
        QCOMPARE(htmlText(u"<b>&\"'"), QStringLiteral("&lt;b&gt;&amp;&quot;&#39;"));
        QCOMPARE(htmlText(u"a\r\nb"), QStringLiteral("a<br/>b"));
    }

    void headingOnTheFirstPageOnly()
    {
        Document doc;
        doc.heading = QStringLiteral("Pliers");
        doc.table = DocTable(1, 1);
        doc.table.cell(1, 1).text = QStringLiteral("x");
        const QByteArray rtf = rtfOf(doc);
        // A first-page header of its own, centred, bold, 20 point; the other pages' header empty.
        QVERIFY(rtf.contains("\\titlepg"));
        QVERIFY(rtf.contains("{\\headerf\\pard\\plain\\qc\\b\\fs40 Pliers\\par}"));
        QVERIFY(rtf.contains("{\\header\\pard\\plain\\par}"));
        QCOMPARE(rtf.count("Pliers"), 1);
    }

    void bordersInsideAndOutside()
    {
        Document doc;
        doc.table = DocTable(2, 2);
        doc.table.cell(1, 1).centreVertically = true;
        doc.table.outsideBorders = true;
        // With outside borders every cell draws all four sides, and only cell (1,1) is centred.
        QCOMPARE(bordersOf(rtfOf(doc)), (QList<QStringList>{{"ctlbr", "tlbr"}, {"tlbr", "tlbr"}}));
        QVERIFY(!htmlOf(doc).contains("class=\"inside\""));

        doc.table.outsideBorders = false;
        // Without outside borders only the inner lines are drawn, each from both of its cells. The
        // top-left cell draws bottom and right, the top-right left and bottom, the bottom-left top
        // and right, and the bottom-right top and left; the table's outer edge stays bare.
        QCOMPARE(bordersOf(rtfOf(doc)), (QList<QStringList>{{"cbr", "lb"}, {"tr", "tl"}}));
        QVERIFY(htmlOf(doc).contains("<table class=\"inside\">"));
    }

    void boldRedAndCentred()
    {
        Document doc;
        doc.table = DocTable(1, 3);
        // The third member is red: only the cell with it set gets \cf2, which is the third entry
        // of the colour table, pure red. Entry 0 is left empty, so \cf1 would be black.
        doc.table.cell(1, 1) = {QStringLiteral("plain"), false, false, false, {}};
        doc.table.cell(1, 2) = {QStringLiteral("TOTAL: "), true, true, true, {}};
        doc.table.cell(1, 3) = {QStringLiteral("name"), true, false, true, {}};
        const QByteArray rtf = rtfOf(doc);
        // Each text is grouped in braces ahead of \cell, so its formatting ends with the cell.
        QVERIFY(rtf.contains("{plain}\\cell"));
        QVERIFY(rtf.contains("{\\b\\cf2 TOTAL: }\\cell"));
        QVERIFY(rtf.contains("{\\b name}\\cell"));
        QVERIFY(rtf.contains("{\\colortbl;\\red0\\green0\\blue0;\\red255\\green0\\blue0;}"));
        const QByteArray html = htmlOf(doc);
        QVERIFY(html.contains("<td>plain</td>"));
        QVERIFY(html.contains("<td class=\"middle bold red\">TOTAL: </td>"));
        QVERIFY(html.contains("td.red { color: #ff0000; }"));
    }

    void picturesEmbeddedAndCopied()
    {
        // JPEG and PNG keep their own format. BMP and GIF are turned into PNG, as the expected
        // blip list and file names show.
        const QString jpeg = picture(QStringLiteral("A.JPG"), "JPG");
        const QString png = picture(QStringLiteral("B.PNG"), "PNG");
        const QString bmp = picture(QStringLiteral("C.BMP"), "BMP", {30, 20});
        // Qt reads GIF but does not write it: a one-pixel GIF of its own.
        const QString gif = m_dir.filePath(QStringLiteral("D.GIF"));
        QFile g(gif);
        QVERIFY(g.open(QIODevice::WriteOnly));
        g.write(QByteArray::fromHex(
            "47494638396101000100800000000000ffffff21f90401000000002c00000000010001000002024401003b"));
        g.close();
        const QString broken = m_dir.filePath(QStringLiteral("E.JPG"));
        QFile f(broken);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
        f.close();

        Document doc;
        doc.table = DocTable(7, 1);
        // The broken file and the missing file give no picture, and the last row repeats the JPEG.
        // Seven cells therefore give five pictures in the RTF.
        const QStringList files{jpeg, png, bmp, gif, broken, m_dir.filePath(QStringLiteral("missing.jpg")), jpeg};
        for (int r = 1; r <= 7; ++r)
            doc.table.cell(r, 1).picture = files[r - 1];

        const QByteArray rtf = rtfOf(doc);
        const ReadDocument r = readRtf(rtf);
        QVERIFY(r.wellFormed);
        QCOMPARE(r.pictures, (QStringList{"jpegblip", "pngblip", "pngblip", "pngblip", "jpegblip"}));
        // \picwgoal and \pichgoal are in twips: 4000 × 2200 is 200 × 110 pt, the same box as the
        // web page's style. All five pictures get it whatever their pixel size.
        QCOMPARE(rtf.count("\\picwgoal4000\\pichgoal2200"), 5);
        // The bitmap turned PNG keeps its picture.
        const qsizetype bmpAt = rtf.indexOf("\\picw30\\pich20");
        QVERIFY(bmpAt > 0);
        // The hex data starts on the line after the picture's control words and runs up to the
        // closing brace. Line breaks inside it are removed before decoding.
        const qsizetype hexStart = rtf.indexOf('\n', bmpAt) + 1;
        const QByteArray hex = rtf.mid(hexStart, rtf.indexOf('}', hexStart) - hexStart).replace('\n', "");
        const QImage back = QImage::fromData(QByteArray::fromHex(hex), "PNG");
        // The decoded PNG keeps the 30 × 20 size of the bitmap, so its pixels survived the change
        // of format.
        QCOMPARE(back.size(), QSize(30, 20));

        // A page name with a space tests how links are written: the pictures folder is the page
        // name plus "_files", and links escape the space as %20.
        const QByteArray html = htmlOf(doc, QStringLiteral("Hand Tools"));
        const ReadDocument h = readHtml(html);
        QVERIFY(h.wellFormed);
        // Pictures are numbered in order of first use. The repeated JPEG links to the same
        // picture001.jpg, so the folder holds only four files.
        QCOMPARE(h.pictures, (QStringList{"Hand%20Tools_files/picture001.jpg", "Hand%20Tools_files/picture002.png",
                                          "Hand%20Tools_files/picture003.png", "Hand%20Tools_files/picture004.png",
                                          "Hand%20Tools_files/picture001.jpg"}));
        QCOMPARE(pictureFolderOf(m_dir.filePath(QStringLiteral("Hand Tools.htm"))),
                 m_dir.filePath(QStringLiteral("Hand Tools_files")));
        QDir folder(m_dir.filePath(QStringLiteral("Hand Tools_files")));
        QCOMPARE(folder.entryList(QDir::Files),
                 (QStringList{"picture001.jpg", "picture002.png", "picture003.png", "picture004.png"}));
        QFile copy(folder.filePath(QStringLiteral("picture001.jpg"))), original(jpeg);
        QVERIFY(copy.open(QIODevice::ReadOnly) && original.open(QIODevice::ReadOnly));
        // The JPEG is copied byte for byte, not encoded again.
        QCOMPARE(copy.readAll(), original.readAll());
        QVERIFY(html.contains("style=\"width: 200pt; height: 110pt;\""));
    }

    void largePhotographsShrunk()
    {
        // A 4000 × 3000 photograph is loaded reduced: under 1000 pixels wide, not below the pixel
        // bounds checked, still JPEG, and with less data than the file on disk.
        const QString big = picture(QStringLiteral("BIG.JPG"), "JPG", {4000, 3000});
        const DocImage image = loadDocImage(big);
        QCOMPARE(image.format, QByteArray("jpeg"));
        QVERIFY(image.widthPixels >= 834 && image.heightPixels >= 459);
        QVERIFY(image.widthPixels < 1000);
        QVERIFY(QFileInfo(big).size() > image.data.size());
    }

    void failedWritesReported()
    {
        Document doc;
        doc.table = DocTable(1, 1);
        doc.table.cell(1, 1).picture = picture(QStringLiteral("P.PNG"), "PNG");

        // A page whose place is taken by a folder: the page is not written and the pictures
        // folder made for it goes again.
        QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("Taken.htm")));
        // A folder already named Taken.htm stands where the page should go, so the save must
        // throw.
        QVERIFY_THROWS_EXCEPTION(KvlError, saveHtmlPage(doc, m_dir.filePath(QStringLiteral("Taken.htm"))));
        QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("Taken_files"))));

        // A pictures folder that cannot be made.
        QFile blocker(m_dir.filePath(QStringLiteral("Blocked_files")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // A plain file named Blocked_files stops the pictures folder from being made, so nothing
        // at all is saved.
        QVERIFY_THROWS_EXCEPTION(KvlError, saveHtmlPage(doc, m_dir.filePath(QStringLiteral("Blocked.htm"))));
        QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("Blocked.htm"))));

        // A document below a file.
        QVERIFY_THROWS_EXCEPTION(KvlError, saveRtf(doc, m_dir.filePath(QStringLiteral("Blocked_files/list.doc"))));
    }
    // Columns take the width their content needs: no word is broken inside a column, lines stay
    // whole where the page has room, and the table fills the paper's width between the margins.
    void columnsSizedByTheirContent_data()
    {
        QTest::addColumn<int>("fields");
        // A4 upright is 11906 × 16838 twips. Fifteen or more columns need paper laid across or
        // wider.
        QTest::addColumn<bool>("upright"); // on A4 upright, with every line whole
        QTest::newRow("1 field") << 1 << true;
        QTest::newRow("3 fields") << 3 << true;
        QTest::newRow("15 fields") << 15 << false;
        QTest::newRow("50 fields") << 50 << false;
    }
    void columnsSizedByTheirContent()
    {
        QFETCH(int, fields);
        QFETCH(bool, upright);
        const Document doc = printedListOf(fields);
        const QByteArray rtf = rtfOf(doc);
        // All widths here are in twips, twenty to a point.
        const qint64 paperWidth = controlValue(rtf, "paperw");
        const qint64 paperHeight = controlValue(rtf, "paperh");
        const qint64 room = paperWidth - controlValue(rtf, "margl") - controlValue(rtf, "margr");
        const qint64 gap = controlValue(rtf, "trgaph");
        QCOMPARE(paperWidth == 11906 && paperHeight == 16838, upright);
        // Paper laid across is still at least as tall as A4's short side.
        QVERIFY(paperHeight >= 11906);

        // The text runs from the first \trowd to the first "\cell" followed by a line break, so
        // only the first row's \cellx edges are read.
        const QByteArray definition = rtf.mid(rtf.indexOf("\\trowd"), rtf.indexOf("\\cell\n") - rtf.indexOf("\\trowd"));
        // Edges start at 0, so edges[c] − edges[c − 1] is the width of column c. For example,
        // \cellx2000 then \cellx5000 with \trgaph108 leave 3000 − 216 = 2784 twips, or 139.2 pt,
        // for the text of column 2.
        QList<qint64> edges{0};
        static const QRegularExpression cellx(QStringLiteral("\\\\cellx(\\d+)"));
        for (const auto &m : cellx.globalMatch(QString::fromLatin1(definition)))
            edges << m.captured(1).toLongLong();
        QCOMPARE(edges.size(), fields + 1);
        // Rounding may cost up to one twip per column, so the right edge may miss the room between
        // the margins by at most that many twips.
        QVERIFY2(qAbs(edges.last() - room) <= fields,
                 qPrintable(QStringLiteral("%1 of %2").arg(edges.last()).arg(room)));

        for (int c = 1; c <= fields; ++c) {
            const double text = (edges[c] - edges[c - 1] - 2 * gap) / 20.0; // points
            for (int r = 1; r <= doc.table.rows(); ++r) {
                const DocCell &cell = doc.table.cell(r, c);
                // Words are taken between blanks, in the same font weight as the cell.
                const QStringList words = cell.text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
                for (const QString &word : words)
                    QVERIFY2(pointsOf(word, cell.bold) <= text,
                             qPrintable(QStringLiteral("\"%1\" in %2 pt").arg(word).arg(text)));
                if (upright)
                    QVERIFY2(pointsOf(cell.text, cell.bold) <= text,
                             qPrintable(QStringLiteral("\"%1\" in %2 pt").arg(cell.text).arg(text)));
            }
        }
    }

    // Texts of every script are sized so that each word, and each line where the page has room,
    // stays whole in its column: characters that join, combine or stand in another font included.
    void everyScriptKeepsItsWordsWhole_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("bold");
        const QList<std::pair<const char *, QString>> texts{
            {"Latin", QStringLiteral("Long nose pliers, fine WAVY tips; 12 mm (AVA Type)")},
            {"accented", QStringLiteral("Pinces \u00e0 bec \u00c6r\u00f8 c\u00f4t\u00e9 \u0160\u0165\u00df\u0131")},
            {"combining marks", QStringLiteral("e\u0301\u0301\u0301 a\u0308\u0323 o\u0328\u0304\u0301")},
            {"Greek and Cyrillic", QStringLiteral("\u041a\u043b\u0435\u0449\u0438 \u03a0\u03ad\u03bd\u03c3\u03b1 "
                                                  "\u0434\u043b\u0438\u043d\u043d\u044b\u0435")},
            {"Arabic", QStringLiteral("\u0632\u0631\u062f\u064a\u0629 \u0637\u0648\u064a\u0644\u0629 "
                                      "\u0627\u0644\u0623\u0646\u0641 \u0645\u0642\u0628\u0636")},
            {"Devanagari", QStringLiteral("\u0932\u0902\u092c\u0940 \u0928\u093e\u0915 "
                                          "\u0915\u094d\u0937\u0924\u094d\u0930\u093f\u092f "
                                          "\u092a\u094d\u0932\u093e\u0938")},
            {"CJK", QStringLiteral("\u5c16\u5634\u94b3\u7ea2\u8272\u624b\u67c4 \u9577\u3044\u30da\u30f3\u30c1")},
            {"mixed lines", QStringLiteral("Pliers \u5c16\u5634\u94b3\r\nAVA \u0632\u0631\u062f\u064a\u0629\nTail\tend")},
        };
        // Each text is tried both plain and bold.
        for (const auto &[name, text] : texts) {
            QTest::addRow("%s", name) << text << false;
            QTest::addRow("%s, bold", name) << text << true;
        }
    }
    void everyScriptKeepsItsWordsWhole()
    {
        QFETCH(QString, text);
        QFETCH(bool, bold);
        // A 2 × 2 table whose second column holds an amount, so the first column must share the
        // page with it.
        DocTable table(2, 2);
        table.cell(1, 1).text = text;
        table.cell(1, 1).bold = bold;
        table.cell(2, 2).text = QStringLiteral("Rs. 8970");
        const TablePage page = tablePage(table);
        // tablePage gives column widths in points; the room for text leaves out the cell gap on
        // both sides.
        const double room = page.columns.at(0) - 2 * docsize::cellGapPoints;
        // "\r\n" is made "\n" so each line is checked on its own. A tab stays inside its line, and
        // a blank-free stretch such as "Tail\tend" is measured as one word.
        const QString lines = QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n"));
        for (const QString &line : lines.split(QLatin1Char('\n'))) {
            QVERIFY2(pointsOf(line, bold) <= room, qPrintable(QStringLiteral("\"%1\" in %2 pt").arg(line).arg(room)));
            for (const QString &word : line.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                QVERIFY2(pointsOf(word, bold) <= room,
                         qPrintable(QStringLiteral("\"%1\" in %2 pt").arg(word).arg(room)));
        }
    }

    // In the web page a value without blanks longer than a narrow column may break, so the table
    // stays inside the window; ordinary words stay whole.
    void longValuesWrapInTheWebPage()
    {
        Document doc;
        doc.table = DocTable(1, 2);
        doc.table.cell(1, 1).text = QString(200, QLatin1Char('x'));
        doc.table.cell(1, 2).text = QStringLiteral("Long nose pliers with a red handle");
        // The 200-character value without blanks gets the class "long" and may break anywhere. The
        // text with blanks stays in a plain cell.
        const QByteArray html = htmlOf(doc, QStringLiteral("wrap"));
        QVERIFY(html.contains("td.long { overflow-wrap: anywhere; }"));
        QVERIFY(html.contains("<td class=\"long\">xxx"));
        QVERIFY(html.contains("<td>Long nose pliers"));
    }

    // On a full disk every document stops with the system's reason and leaves no file behind,
    // neither under its name nor half-written beside it: a short one that the writer's buffer
    // holds whole as well as a long one.
    void fullDiskSaysWhyAndLeavesNoFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("limit");
        for (const char *kind : {"doc", "pdf", "htm"}) {
            // The short case fails only when the buffered data reaches the disk; the long case
            // fails in the middle of writing.
            QTest::addRow("short %s", kind) << QString::fromLatin1(kind) << 3 << 64;
            QTest::addRow("long %s", kind) << QString::fromLatin1(kind) << 300 << 4096;
        }
    }
    void fullDiskSaysWhyAndLeavesNoFile()
    {
        QFETCH(QString, kind);
        QFETCH(int, rows);
        QFETCH(int, limit);
        Document doc;
        doc.heading = QStringLiteral("Pliers");
        doc.table = DocTable(rows, 3);
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= 3; ++c)
                doc.table.cell(r, c).text = QStringLiteral("Long nose pliers %1, bin %2").arg(r).arg(c);
        // Each case saves into a folder of its own, so the empty listing below concerns this save
        // alone.
        const QString folder = m_dir.filePath(QStringLiteral("full-%1-%2").arg(kind).arg(rows));
        QVERIFY(QDir().mkpath(folder));
        QString why;
        {
            // The limit exists only inside this block, so the checks after it run once it is gone.
            const test::FileSizeLimit full{rlim_t(limit)};
            QVERIFY(full.active());
            try {
                if (kind == QLatin1String("htm"))
                    saveHtmlPage(doc, folder + QStringLiteral("/Pliers.htm"));
                else
                    savePrintedList(doc, kind == QLatin1String("pdf") ? ListFormat::Pdf : ListFormat::WordProcessor,
                                    folder, QStringLiteral("Pliers"), QDateTime::currentDateTime());
            } catch (const KvlError &e) {
                why = e.description();
            }
        }
        // The description must carry the system's text for EFBIG in the local encoding.
        QVERIFY2(why.contains(QString::fromLocal8Bit(strerror(EFBIG))), qPrintable(why));
        // Hidden entries are listed too, so a hidden partial file left beside the document would
        // also fail the check.
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }
};

// Needs a full application object, since QFont, QFontMetricsF and QImage are used in the tests.
QTEST_MAIN(TestWriters)
#include "tst_writers.moc"
