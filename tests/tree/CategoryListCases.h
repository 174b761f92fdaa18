/*
 * Holds the test data shared by the category list test and the category tree test. crlf builds
 * file bytes the way the program writes them, and useEnglishOrder fixes the locale used for
 * sorting. categoryListCases fills one QTest data table: each input file, the keys it must give,
 * the file written back and how many failures it reports. Both roundTrip slots read this table, so
 * changing a row changes what both tests expect.
 */
#pragma once

#include <QByteArray>
#include <QLocale>
#include <QStringList>
#include <QTest>

namespace kvl::test {

// Lines as the program writes them: UTF-8, each ended by CR LF.
inline QByteArray crlf(const QStringList &lines)
{
    QByteArray out;
    // Every line gets CR LF, the last one too; an empty list gives empty bytes.
    for (const QString &l : lines)
        out += l.toUtf8() + "\r\n";
    return out;
}

// The order of names follows the locale; the cases are written for English.
inline void useEnglishOrder()
{
    // This sets the process-wide default, so it stays in force for every later slot until
    // something sets it again.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

// Category list files read and written back: the keys in tree order (the root "main" first, each
// category before its sub categories), the file written back and the number of failures reported.
inline void categoryListCases()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QByteArray>("rewritten");
    QTest::addColumn<int>("failures");

    // An empty file still gives the root "main" and writes nothing back.
    QTest::newRow("empty file") << QByteArray() << QStringList{"main"} << QByteArray() << 0;
    QTest::newRow("sorted on reading")
        << crlf({"1Tools", "2Hand", "3Pliers", "1Garden"})
        << QStringList{"main", "GARDEN", "TOOLS", "TOOLSHAND", "TOOLSHANDPLIERS"}
        << crlf({"1Garden", "1Tools", "2Hand", "3Pliers"}) << 0;
    // Keys are the parent's key plus the upper-cased name, so "2A" under Oil becomes OILA. "Shelf
    // 2" comes before "Shelf 10" because 2 is less than 10, and "Öl" sorts among the O names,
    // after "Oil".
    QTest::newRow("sorted as a person reads: case ignored, accents with their letter, numbers by value")
        << crlf({"1Zebra", "1apple", "1Öl", "1Shelf 10", "1Shelf 2", "1Oil", "2b", "2A", "2ä"})
        << QStringList{"main", "APPLE", "OIL", "OILA", "OILÄ", "OILB", "ÖL", "SHELF 2", "SHELF 10", "ZEBRA"}
        << crlf({"1apple", "1Oil", "2A", "2ä", "2b", "1Öl", "1Shelf 2", "1Shelf 10", "1Zebra"}) << 0;
    QTest::newRow("LF only, names kept as typed")
        << QByteArray("1Hardware\n2Locks\n3Pad locks\n3Chains\n")
        << QStringList{"main", "HARDWARE", "HARDWARELOCKS", "HARDWARELOCKSCHAINS", "HARDWARELOCKSPAD LOCKS"}
        << crlf({"1Hardware", "2Locks", "3Chains", "3Pad locks"}) << 0;
    QTest::newRow("non-ASCII names")
        << crlf({"1Küche", "2Töpfe"}) << QStringList{"main", "KÜCHE", "KÜCHETÖPFE"}
        << crlf({"1Küche", "2Töpfe"}) << 0;
    // The level digit 7 is read as level 3, and the rewrite writes 3.
    QTest::newRow("any other digit is a third level")
        << crlf({"1A", "2B", "7C"}) << QStringList{"main", "A", "AB", "ABC"} << crlf({"1A", "2B", "3C"}) << 0;
    // D goes under B, the last sub category seen, rather than under C, so it is written right
    // after 2B.
    QTest::newRow("level 3 after level 1 goes under the last sub category")
        << crlf({"1A", "2B", "1C", "3D"}) << QStringList{"main", "A", "AB", "ABD", "C"}
        << crlf({"1A", "2B", "3D", "1C"}) << 0;
    // "1ABC" collides with the key ABC made by "1AB" plus "2C". It is kept together with 2X and
    // 3Y, written at the end and counted as one failure.
    QTest::newRow("colliding key kept with its sub-tree, at the end")
        << crlf({"1AB", "2C", "1ABC", "2X", "3Y", "1Z"})
        << QStringList{"main", "AB", "ABC", "Z"}
        << crlf({"1AB", "2C", "1Z", "1ABC", "2X", "3Y"}) << 1;
    // "2Orphan" has no main category before it, so it and its child are kept at the start; the
    // group counts as one failure.
    QTest::newRow("sub category without a main category kept at the start")
        << crlf({"2Orphan", "3Child", "1Tools"}) << QStringList{"main", "TOOLS"}
        << crlf({"2Orphan", "3Child", "1Tools"}) << 1;
    // "3Pliers" comes before any sub category, so it is kept and written first, while 2Hand still
    // goes under Tools.
    QTest::newRow("third level without a sub category")
        << crlf({"1Tools", "3Pliers", "2Hand"}) << QStringList{"main", "TOOLS", "TOOLSHAND"}
        << crlf({"3Pliers", "1Tools", "2Hand"}) << 1;
    // Four failures: "1.." together with its child, "2a/b", "2\tTab" and the blank "1". The two
    // bad sub categories are written after Tools, their parent; the bad main categories are
    // written at the end.
    QTest::newRow("names that would leave the data folder are kept, not placed")
        << crlf({"1..", "2Escape", "1Tools", "2a/b", "2\tTab", "1", "1Garden"})
        << QStringList{"main", "GARDEN", "TOOLS"}
        << crlf({"1Garden", "1Tools", "2a/b", "2\tTab", "1..", "2Escape", "1"}) << 4;
    // "2b" gives AB again, so it and "3Kept" are kept and written right after 2B under A.
    QTest::newRow("colliding sub category stays under its main category")
        << crlf({"1A", "2B", "2b", "3Kept", "1Z"}) << QStringList{"main", "A", "AB", "Z"}
        << crlf({"1A", "2B", "2b", "3Kept", "1Z"}) << 1;
}

} // namespace kvl::test
