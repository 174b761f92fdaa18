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

    // The pane stretches its picture to its box: a photograph is read straight into that size
    // rather than decoded whole on every move.
    const qreal ratio = Img.devicePixelRatioF();
    QSize shownSize;
    if (Img.hasScaledContents() && !Img.contentsRect().isEmpty())
        shownSize = Img.contentsRect().size() * ratio;

    QString problem;
    QImage image;
    const QString file = findPictureFile(folder, name);
    if (!file.isEmpty())
        image = readPicture(file, &problem, shownSize);
    if (image.isNull()) {
        QString defaultProblem;
        image = readPicture(context.paths().defaultPicture(), &defaultProblem, shownSize);
        if (image.isNull()) {
            clearPicture(Img);
            Img.setProperty(pictureTagProperty(), path);
            throw KvlError(KvlError::FileNotFound, defaultProblem);
        }
    }
    if (shownSize.isValid())
        image.setDevicePixelRatio(ratio);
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
