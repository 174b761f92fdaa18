/*
 * Carries out the picture commands of the main window for the current entry of a data control. It
 * shows the entry's picture in a pane label through an ItemPictureLoader. It sets a new picture by
 * copying a chosen file into the pictures folder and writing its name into the entry. It also
 * opens the shared picture frame, which holds the enlarged picture and the thumbnail window. The
 * frame and both windows are created on first use and held by QPointer, so they read null once
 * deleted and are rebuilt by the next command.
 */
#include "PictureCommands.h"

#include "FrmPicList.h"
#include "FrmPics.h"
#include "ItemPicture.h"
#include "PicMainFrm.h"
#include "PictureFiles.h"
#include "PicturePrinting.h"
#include "common/AppContext.h"
#include "common/KvlError.h"
#include "common/Messages.h"
#include "common/Services.h"
#include "store/CategoryLayout.h"
#include "store/DataControl.h"
#include "store/RecordSet.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QScopeGuard>
#include <QScreen>
#include <QStandardPaths>

#include <limits>
#include <optional>

namespace kvl {

namespace {

void makeWritable(const QString &file)
{
    QFile::setPermissions(file, QFile::permissions(file) | QFile::ReadOwner | QFile::WriteOwner);
}

} // namespace

PictureCommands::PictureCommands(AppContext &context, DataControl &records, QLabel *Img, QWidget *mainWindow,
                                 PrintService *printer)
    : QObject(mainWindow), m_ctx(context), m_data(records), m_img(Img), m_main(mainWindow),
      m_printer(printer ? *printer : defaultPrintService()),
      m_loader(new ItemPictureLoader(
          Img, [this](const KvlError &error) { m_ctx.services().errorReport(error); }, this))
{
    // With the filter, eventFilter turns a double-click on the pane into showEnlargedPicture; a
    // null pane gets no filter, and setPicture then does nothing.
    if (Img)
        Img->installEventFilter(this);
}

PictureCommands::~PictureCommands()
{
    // The picture windows call back into these commands; they go first, without their close steps.
    delete m_frame.data();
}

PicMainFrm *PictureCommands::picMainFrm() const
{
    return m_frame;
}
PicFrm *PictureCommands::picFrm() const
{
    return m_picFrm;
}
FrmPics *PictureCommands::frmPics() const
{
    return m_frmPics;
}

bool PictureCommands::hasRecords() const
{
    const RecordSet *records = m_data.recordSet();
    // An open but empty record set counts as no records, so the commands that need an entry show
    // the no-records message instead.
    return records->isOpen() && !records->isEmpty();
}

void PictureCommands::emptyRecords()
{
    showNoRecords(m_ctx.services());
}

void PictureCommands::setPicture()
{
    if (!m_img)
        return;
    runCommand(m_ctx.services(), [&] { m_loader->showNow(*m_data.recordSet(), m_ctx); });
}

void PictureCommands::followCurrentEntry()
{
    m_loader->showLater(*m_data.recordSet(), m_ctx);
}

void PictureCommands::clearPicture()
{
    // Cancelling first keeps a picture that is still being read from appearing after the pane was
    // emptied.
    m_loader->cancel();
    if (m_img)
        kvl::clearPicture(*m_img);
}

void PictureCommands::forgetPictures()
{
    m_loader->forget();
}

bool PictureCommands::pictureLoading() const
{
    return m_loader->isLoading();
}

void PictureCommands::onSetPicture()
{
    if (!hasRecords()) {
        emptyRecords();
        return;
    }
    Services &services = m_ctx.services();
    RecordSet &records = *m_data.recordSet();
    QString copied; // the new file, until the entry names it
    // Told when the command is over, after its questions, whatever ends it.
    std::optional<EntryPicture> set;
    // The guard fires at every exit after the entry was updated, including a declined or failed
    // deletion of the old file. Because it is declared before the try, it fires only after the
    // catch below has reported any error.
    const auto tell = qScopeGuard([&] {
        if (set)
            emit pictureSet(*set);
    });
    try {
        const qint64 rowid = records.rowid();
        const QString oldPicture = records.value(QStringLiteral("Picture")).toString();

        QString start = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        if (!QFileInfo(start).isDir())
            start = QDir::homePath();
        const QString chosen = services.chooseOpenFile(QStringLiteral("Open"), pictureFileFilter(), start);
        if (chosen.isEmpty())
            return;

        const QString folder = m_ctx.current.picturesPath;
        // The copy keeps only the file name, upper-cased: a chosen "/home/x/photo.jpg" becomes
        // "PHOTO.JPG" in the pictures folder.
        const QString newName = QFileInfo(chosen).fileName().toUpper();
        // findPictureFile ignores letter case, so an existing "Photo.jpg" also blocks "PHOTO.JPG";
        // the user must rename instead of overwriting.
        if (!findPictureFile(folder, newName).isEmpty()) {
            services.message(QStringLiteral("A Picture with this name already exists.Please rename this picture."),
                             QStringLiteral("Picture Exists"), MsgIcon::Exclamation);
            return;
        }
        if (!QFileInfo(folder).isDir())
            makePrivateFolder(folder);
        const QString target = folder + newName;
        QFile source(chosen);
        if (!source.copy(target))
            throw KvlError(KvlError::PathNotFound, QStringLiteral("The picture \"%1\" cannot be copied to \"%2\": %3")
                                                       .arg(QDir::toNativeSeparators(chosen),
                                                            QDir::toNativeSeparators(target), source.errorString()));
        // Remembered from here until the entry names the copy, so the catch can remove a copy left
        // orphaned by a failure.
        copied = target;
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);

        // Once the update succeeds the entry names the copy, which must then survive any later
        // failure; clearing copied keeps the catch from removing it.
        records.update(rowid, {{QStringLiteral("Picture"), newName}});
        copied.clear();
        set = EntryPicture{categoryDatabaseFile(m_ctx.current.categoryDbPath), records.tableName(), rowid, target};
        setPicture();

        // An entry that had no picture leaves no old file to offer for deletion.
        if (oldPicture == noPictureValue())
            return;
        const QString oldFile = findPictureFile(folder, oldPicture);
        if (oldFile.isEmpty())
            return;
        const MsgAnswer answer =
            services.message(QStringLiteral("Do you want to delete the old picture?"),
                             QStringLiteral("Delete Old Picture"), MsgIcon::Question, MsgButtons::YesNo, 0);
        if (answer != MsgAnswer::Yes)
            return;
        // Owner write permission is added first, so a read-only old file can still be removed.
        makeWritable(oldFile);
        QFile old(oldFile);
        if (!old.remove())
            throw KvlError(KvlError::PermissionDenied, QStringLiteral("The old picture \"%1\" cannot be deleted: %2")
                                                           .arg(QDir::toNativeSeparators(oldFile), old.errorString()));
    } catch (const std::exception &e) {
        // A copy that no entry names would block setting the same picture again.
        if (!copied.isEmpty())
            QFile::remove(copied);
        // A KvlError is reported as it is; any other exception becomes an Unexpected error
        // carrying its what() text.
        if (const auto *error = dynamic_cast<const KvlError *>(&e))
            services.errorReport(*error);
        else
            services.errorReport(KvlError(KvlError::Unexpected, QString::fromLocal8Bit(e.what())));
    }
}

void PictureCommands::onPictureList()
{
    FrmPicList dialog(m_ctx, m_main);
    dialog.exec();
}

PicMainFrm *PictureCommands::frame()
{
    if (!m_frame)
        m_frame = new PicMainFrm(m_main);
    return m_frame;
}

void PictureCommands::onShowSmallPictures()
{
    if (!hasRecords()) {
        emptyRecords();
        return;
    }
    // Building the thumbnails steps through the entries; the item picture follows only the end.
    const auto quiet = m_data.recordSet()->quietMoves();
    // The thumbnail window lives inside the frame, so while m_frmPics is non-null m_frame is too.
    // An existing thumbnail window is only brought forward, not rebuilt.
    if (m_frmPics) {
        m_frame->activateChild(m_frmPics);
        m_frame->show();
        m_frame->raise();
        m_frame->activateWindow();
        return;
    }
    PicMainFrm *f = frame();
    auto *pics = new FrmPics(m_ctx, *m_data.recordSet(), m_printer);
    // Asking for a picture from the thumbnails shows it in the pane through setPicture.
    connect(pics, &FrmPics::pictureDue, this, &PictureCommands::setPicture);
    m_frmPics = pics;
    // Added before load, so the child is already in the frame; the activateChild after load
    // resizes its sub-window to the size the thumbnails gave it.
    pics->showIn(*f);
    pics->load();
    f->activateChild(pics); // its size is known now

    // Wide enough for the three columns of thumbnails where the screen allows.
    QScreen *screen = m_main ? m_main->screen() : f->screen();
    // With no screen known, the width is not capped.
    f->widenFor(*pics, screen ? screen->availableGeometry().width() : std::numeric_limits<int>::max());
    f->show();
    f->raise();
    f->activateWindow();
}

void PictureCommands::showEnlargedPicture()
{
    Services &services = m_ctx.services();
    const QString tag = m_img ? pictureTag(*m_img) : QString();
    // The last seven characters are compared with the seven-character noPictureValue, so a tag
    // ending in "Not Set" after a folder path counts as no picture.
    if (tag.isEmpty() || tag.right(7) == noPictureValue()) {
        services.message(QStringLiteral("There is no picture to show."), QStringLiteral("No Picture"),
                         MsgIcon::Exclamation);
        return;
    }
    // The same file the pane looked for: a name in the pictures folder, never a path out of it.
    const QString file = findPictureFileByPath(m_ctx.current.picturesPath, tag);
    if (file.isEmpty()) {
        services.message(QStringLiteral("The picture file \"%1\" is no longer in the pictures folder.")
                             .arg(QFileInfo(tag).fileName()),
                         QStringLiteral("No Picture"), MsgIcon::Exclamation);
        return;
    }
    QString problem;
    const QImage picture = readPicture(file, &problem);
    if (picture.isNull()) {
        services.message(problem, QStringLiteral("No Picture"), MsgIcon::Exclamation);
        return;
    }

    PicMainFrm *f = frame();
    // A new PicFrm enters the frame through showIn. An existing one gets the new picture, and
    // activateChild resizes its sub-window to the new fixed size.
    if (!m_picFrm) {
        m_picFrm = new PicFrm(services, m_printer);
        m_picFrm->showPicture(picture);
        m_picFrm->showIn(*f);
    } else {
        m_picFrm->showPicture(picture);
        f->activateChild(m_picFrm);
    }
    QScreen *screen = m_main ? m_main->screen() : f->screen();
    // The frame moves to the top-left of the usable screen area on every call.
    f->move(screen ? screen->availableGeometry().topLeft() : QPoint(0, 0));
    f->show();
    f->raise();
    f->activateWindow();
}

bool PictureCommands::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick && watched == m_img) {
        runCommand(m_ctx.services(), [this] { showEnlargedPicture(); });
        // Returning true consumes the double-click, so the pane itself never handles it.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace kvl
