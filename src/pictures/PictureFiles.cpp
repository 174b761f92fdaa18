/*
 * Finds, reads and places picture files. Lookup stays inside the pictures folder and tolerates
 * letter case, and reading honours the orientation stored in the file. It also checks that the
 * promised formats can be read, and computes the grid geometry of the thumbnail window in twips.
 */
#include "PictureFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

namespace kvl {

QString pictureFileFilter()
{
    return QStringLiteral("JPEG Files (*.jpg);;Bitmaps (*.bmp);;Graphics Interchange Format (*.gif)");
}

QString pictureFilePath(const QString &picturesPath, const QString &name)
{
    return picturesPath + name;
}

QString findPictureFile(const QString &folder, const QString &name)
{
    // Dot names and any separator are refused, so a name can never reach outside folder.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
        name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return {};
    QString dir = folder;
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    // Pictures are stored under upper-cased names, while an entry may keep the name as chosen.
    for (const QString &candidate : {name, name.toUpper()}) {
        if (QFileInfo(dir + candidate).isFile())
            return dir + candidate;
    }
    const QStringList files = QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &file : files) {
        if (file.compare(name, Qt::CaseInsensitive) == 0)
            return dir + file;
    }
    return {};
}

QString findPictureFileByPath(const QString &picturesPath, const QString &path)
{
    if (picturesPath.isEmpty() || !path.startsWith(picturesPath))
        return {};
    // With "/pics/", the path "/pics/A.JPG" gives "A.JPG", while "/pics/sub/A.JPG" gives
    // "sub/A.JPG", which findPictureFile refuses.
    return findPictureFile(picturesPath, path.mid(picturesPath.size()));
}

QImage readPicture(const QString &path, QString *problem, QSize scaledSize)
{
    QImageReader reader(path);
    // The format comes from the content, so a file with a misleading ending is still read.
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    if (scaledSize.isValid()) {
        // The size applies to the picture as stored, before it is turned upright.
        if (reader.transformation() & QImageIOHandler::TransformationRotate90)
            scaledSize.transpose();
        reader.setScaledSize(scaledSize);
    }
    QImage image = reader.read();
    if (image.isNull() && problem)
        *problem = QStringLiteral("The file \"%1\" cannot be read as a picture (%2).")
                       .arg(QDir::toNativeSeparators(path), reader.errorString());
    return image;
}

bool pictureFormatsAvailable()
{
    const QList<QByteArray> formats = QImageReader::supportedImageFormats();
    // A single missing format makes the whole check fail.
    for (const char *f : {"jpeg", "jpg", "bmp", "gif", "png"}) {
        if (!formats.contains(QByteArray(f)))
            return false;
    }
    return true;
}

namespace thumbnails {

QList<QRect> imageRects(int count)
{
    QList<QRect> rects;
    rects.reserve(count + 1);
    rects << QRect(templateLeft, templateTop, imageWidth, imageHeight);
    for (int i = 1; i <= count; ++i) {
        QRect r(0, 0, imageWidth, imageHeight);
        // Indexes 4, 7, 10 and so on start rows. For count 4: index 1 sits right of the template
        // at left −3480+3735+50 = 305, top 120. Index 2 is at 4090, index 3 at 7875, and index 4
        // goes below index 1 at (305, 120+1815+300 = 2235).
        if (i >= 4 && (i - 1) % 3 == 0) {
            // The first of a new row stands below the first of the row above.
            const QRect &above = rects[i - 3];
            r.moveTo(above.left(), above.top() + above.height() + rowGap);
        } else {
            const QRect &before = rects[i - 1];
            r.moveTo(before.left() + before.width() + columnGap, before.top());
        }
        rects << r;
    }
    return rects;
}

QPoint labelPos(const QList<QRect> &images, int i)
{
    if (i <= 0)
        return {templateLabelLeft, templateLabelTop};
    const QRect &image = images[i];
    return {image.left(), image.top() + image.height() + labelGap};
}

int windowHeight(const QList<QRect> &images, int labelHeight)
{
    // For count 4 the last label's top is 2235+1815+100 = 4150, so the height is 4150 +
    // labelHeight + 100; count 0 falls back to the template label's top, 2160.
    return labelPos(images, int(images.size()) - 1).y() + labelHeight + bottomMargin;
}

} // namespace thumbnails

} // namespace kvl
