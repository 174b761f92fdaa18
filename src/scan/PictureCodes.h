#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

namespace kvl {

// Codes printed on a picture of the goods: the EAN and UPC bars, Code 128 and QR codes that a
// photograph of a label or a box shows.

// One code found on a picture: the text as checkCode reads it (EAN and UPC digits, Code 128 and
// QR text) and the kind of symbol it was printed as ("EAN-13", "UPC-E", "Code 128", "QR").
struct PictureCode
{
    QString text;
    QString kind;

    bool operator==(const PictureCode &) const = default;
};

// Every code on the picture that an entry can hold, each once, in the order found. Codes that
// checkCode refuses (a QR code holding a long web address, say) are left out. A large photograph
// is read at a working size first; when nothing is found there, at its full size and then at a
// smaller size. Safe to call on any thread; a large photograph takes a noticeable time, so the
// user-interface thread leaves it to a worker.
QList<PictureCode> picturedCodes(const QImage &picture);

// The texts of picturedCodes.
QStringList codesIn(const QImage &picture);

} // namespace kvl
