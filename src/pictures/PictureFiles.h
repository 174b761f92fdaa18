#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

namespace kvl {

// The "Picture" value of an entry without a picture.
inline QString noPictureValue()
{
    return QStringLiteral("Not Set");
}

// A picture just set for an entry: the entry's category file, its table and rowid, and the
// picture file in the pictures folder.
struct EntryPicture
{
    QString categoryFile;
    QString table;
    qint64 rowid = -1;
    QString pictureFile;
};

// The filter of the file chooser that picks an entry's picture.
QString pictureFileFilter();

// The picture file of an entry as the pictures folder names it: the folder (ending in "/")
// followed by the entry's "Picture" value. The file need not exist.
QString pictureFilePath(const QString &picturesPath, const QString &name);

// The file in folder whose name equals name, letter case ignored (an exact match wins); empty
// when there is none. A name with a folder part is never a file of the folder.
QString findPictureFile(const QString &folder, const QString &name);
// The same for a path built by pictureFilePath from picturesPath: the file its name gives in
// that folder; empty for a path outside the folder.
QString findPictureFileByPath(const QString &picturesPath, const QString &path);

// Reads a picture file (JPEG, BMP, GIF, PNG, whatever its ending says), turned upright as the
// camera recorded it. A null image when it cannot be read; then *problem says why.
// A valid scaledSize reads the picture straight into that size.
QImage readPicture(const QString &path, QString *problem = nullptr, QSize scaledSize = {});

// True when the picture formats the program promises (JPEG, BMP, GIF, PNG) can all be read.
bool pictureFormatsAvailable();

// Places of the small pictures in the thumbnail window, in twips. Index 0 is the hidden template
// outside the window; indexes 1 to count are the thumbnails, in rows of three.
namespace thumbnails {
constexpr int templateLeft = -3480;
constexpr int templateTop = 120;
constexpr int imageWidth = 3735;
constexpr int imageHeight = 1815;
constexpr int templateLabelLeft = 0;
constexpr int templateLabelTop = 2160;
constexpr int columnGap = 50; // between two pictures of a row
constexpr int rowGap = 300;   // between a picture and the one below it
constexpr int labelGap = 100; // between a picture and its label
constexpr int windowWidth = 12000;
constexpr int bottomMargin = 100;

// The picture rectangles of the template and of count thumbnails.
QList<QRect> imageRects(int count);
// The top-left corner of the label under picture i (i >= 1), or the template label's for i = 0.
QPoint labelPos(const QList<QRect> &images, int i);
// The window's height: the last label's top, its height and the bottom margin.
int windowHeight(const QList<QRect> &images, int labelHeight);
} // namespace thumbnails

} // namespace kvl
