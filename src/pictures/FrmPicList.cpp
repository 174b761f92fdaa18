/*
 * Builds a fixed-size modal tool dialog that lists the files of the open category's pictures
 * folder and previews the one picked. The constructor lays out the widgets in twips, connects the
 * list's current-text change to showPreview, then calls fillList once. fillList turns an unusable
 * folder into a KvlError and hands it to the error report, so the dialog still opens with an empty
 * list. showPreview looks the name up again through findPictureFile and shows either the decoded
 * picture or a message in Img.
 */
#include "FrmPicList.h"

#include "PictureFiles.h"
#include "common/AppContext.h"
#include "common/KvlError.h"
#include "common/Services.h"
#include "common/Twips.h"

#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace kvl {

FrmPicList::FrmPicList(AppContext &context, QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint), m_ctx(context)
{
    setObjectName(QStringLiteral("FrmPicList"));
    setWindowTitle(QStringLiteral("Picture List"));
    setModal(true);

    Frame1 = new QGroupBox(QStringLiteral("Picture List"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    setTwipsGeometry(Frame1, 120, 120, 3255, 2535);
    List1 = new QListWidget(Frame1);
    List1->setObjectName(QStringLiteral("List1"));
    setTwipsGeometry(List1, 120, 270, 3015, 2175);

    Frame2 = new QGroupBox(QStringLiteral("Preview"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    setTwipsGeometry(Frame2, 3495, 120, 4335, 2535);
    Img = new QLabel(Frame2);
    Img->setObjectName(QStringLiteral("Img"));
    Img->setScaledContents(true);
    Img->setFrameShape(QFrame::Box);
    Img->setFrameShadow(QFrame::Plain);
    Img->setLineWidth(1);
    Img->setAlignment(Qt::AlignCenter);
    Img->setWordWrap(true);
    setTwipsGeometry(Img, 120, 270, 4095, 2175);

    CmdOK = new QPushButton(QStringLiteral("OK"), this);
    CmdOK->setObjectName(QStringLiteral("CmdOK"));
    CmdOK->setDefault(true);
    setTwipsGeometry(CmdOK, 6615, 2775, 1215, 375);
    connect(CmdOK, &QPushButton::clicked, this, &QDialog::accept);

    setFixedSize(px(7950), px(3270));
    connect(List1, &QListWidget::currentTextChanged, this, &FrmPicList::showPreview);
    fillList();
}

void FrmPicList::fillList()
{
    try {
        const QString folder = m_ctx.current.picturesPath;
        const QDir dir(folder);
        // The empty path is checked first because a QDir built from an empty string refers to the
        // working directory, which would exist.
        if (folder.isEmpty() || !dir.exists())
            throw KvlError(KvlError::PathNotFound,
                           QStringLiteral("Path not found: \"%1\"").arg(QDir::toNativeSeparators(folder)));
        if (!QFileInfo(folder).isReadable())
            throw KvlError(KvlError::PermissionDenied,
                           QStringLiteral("Permission denied: \"%1\"").arg(QDir::toNativeSeparators(folder)));
        // Only plain files are listed, so subfolders and the dot entries are left out, and the
        // names are sorted without regard to letter case.
        List1->addItems(dir.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase));
    } catch (const KvlError &e) {
        m_ctx.services().errorReport(e);
    }
}

void FrmPicList::showPreview(const QString &name)
{
    // The name is resolved again in the folder rather than joined to it; an empty result leaves
    // the preview as it was.
    const QString file = findPictureFile(m_ctx.current.picturesPath, name);
    if (file.isEmpty())
        return;
    const QImage picture = readPicture(file);
    // A null image means the file could not be decoded, so the old picture is removed and the
    // message takes its place.
    if (picture.isNull()) {
        Img->setPixmap(QPixmap());
        Img->setText(QStringLiteral("This file cannot be shown as a picture."));
        return;
    }
    // Img holds either the message or a picture, so the text is cleared before the picture goes
    // in.
    Img->setText(QString());
    Img->setPixmap(QPixmap::fromImage(picture));
}

} // namespace kvl
