#include "ItemPicture.h"

#include "PictureFiles.h"
#include "common/AppContext.h"
#include "common/KvlError.h"
#include "store/RecordSet.h"

#include <QLabel>
#include <QPixmap>

namespace kvl {

void setPicture(QLabel &Img, const RecordSet &records, const AppContext &context)
{
    if (!records.isOpen() || records.recordCount() == 0 || records.isBOF() || records.isEOF())
        return;
    const QString folder = context.current.picturesPath;
    const QString name = records.value(QStringLiteral("Picture")).toString();
    const QString path = pictureFilePath(folder, name);

    QString problem;
    QImage image;
    const QString file = findPictureFile(folder, name);
    if (!file.isEmpty())
        image = readPicture(file, &problem);
    if (image.isNull()) {
        QString defaultProblem;
        image = readPicture(context.paths().defaultPicture(), &defaultProblem);
        if (image.isNull()) {
            clearPicture(Img);
            Img.setProperty(pictureTagProperty(), path);
            throw KvlError(KvlError::FileNotFound, defaultProblem);
        }
    }
    Img.setPixmap(QPixmap::fromImage(image));
    Img.setProperty(pictureTagProperty(), path);
    // A picture that is there but cannot be shown says so when the pointer rests on the pane.
    Img.setToolTip(problem);
}

void clearPicture(QLabel &Img)
{
    Img.clear();
    Img.setToolTip(QString());
    Img.setProperty(pictureTagProperty(), QString());
}

QString pictureTag(const QLabel &Img)
{
    return Img.property(pictureTagProperty()).toString();
}

} // namespace kvl
