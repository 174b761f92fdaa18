/*
 * Works out which picture the pane should show for the current entry, reads it and puts it in the
 * pane, either in one step (setPicture, showNow) or split across threads (showLater). paneRequest
 * gathers paths and sizes from the widget and the record set on the GUI thread. readPanePicture
 * touches no widget and runs in the loader's single-thread pool. finished comes back through a
 * queued call and applies the result only if m_generation has not moved on. Pixmaps are cached by
 * file identity and shown size, so a revisited entry is shown without decoding.
 */
#include "ItemPicture.h"

#include "PictureFiles.h"
#include "common/AppContext.h"
#include "common/KvlError.h"
#include "store/RecordSet.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLabel>

namespace kvl {

namespace {

// About fifty pictures of the pane's size.
constexpr qint64 cacheBytes = 8 * 1024 * 1024;

// Pixmap, tag and tooltip are set together; an empty problem clears any tooltip left by an earlier
// entry.
void showPixmap(QLabel &Img, const QString &tag, const QPixmap &pixmap, const QString &problem)
{
    Img.setPixmap(pixmap);
    Img.setProperty(pictureTagProperty(), tag);
    // A picture that is there but cannot be shown says so when the pointer rests on the pane.
    Img.setToolTip(problem);
}

} // namespace

bool paneRequest(const QLabel &Img, const RecordSet &records, const AppContext &context, PaneRequest *request)
{
    // With no current record no request is made, and the pane is left as it is.
    if (!records.isOpen() || records.isEmpty() || records.isBOF() || records.isEOF())
        return false;
    const QString folder = context.current.picturesPath;
    const QString name = records.value(QStringLiteral("Picture")).toString();
    // The tag is built from the name even when no file exists, while file holds only a file
    // actually found, or is empty.
    request->tag = pictureFilePath(folder, name);
    request->file = findPictureFile(folder, name);
    request->defaultFile = context.paths().defaultPicture();
    // The pane stretches its picture to its box: a photograph is read straight into that size
    // rather than decoded whole.
    request->ratio = Img.devicePixelRatioF();
    request->shownSize = QSize();
    // Only a stretching label with a non-empty box gets a target size; a 300×200 box at ratio 1.5
    // is read at 450×300. Otherwise the size stays invalid and the picture is read whole.
    if (Img.hasScaledContents() && !Img.contentsRect().isEmpty())
        request->shownSize = Img.contentsRect().size() * request->ratio;
    return true;
}

PanePicture readPanePicture(const PaneRequest &request)
{
    PanePicture picture;
    if (!request.file.isEmpty())
        picture.image = readPicture(request.file, &picture.problem, request.shownSize);
    // The default is tried whenever the entry's picture is missing or unreadable, while problem
    // still records why the entry's own picture failed.
    if (picture.image.isNull())
        picture.image = readPicture(request.defaultFile, &picture.defaultProblem, request.shownSize);
    // The ratio is applied only to a picture read at the pane's device size; a picture read whole
    // keeps ratio 1.
    if (!picture.image.isNull() && request.shownSize.isValid())
        picture.image.setDevicePixelRatio(request.ratio);
    return picture;
}

void showPanePicture(QLabel &Img, const PaneRequest &request, const PanePicture &picture)
{
    if (picture.image.isNull()) {
        // The tag is set even on failure, so it always names the current entry's picture.
        clearPicture(Img);
        Img.setProperty(pictureTagProperty(), request.tag);
        throw KvlError(KvlError::FileNotFound, picture.defaultProblem);
    }
    showPixmap(Img, request.tag, QPixmap::fromImage(picture.image), picture.problem);
}

void setPicture(QLabel &Img, const RecordSet &records, const AppContext &context)
{
    PaneRequest request;
    if (paneRequest(Img, records, context, &request))
        showPanePicture(Img, request, readPanePicture(request));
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

// ---------------------------------------------------------------------------------------------

ItemPictureLoader::ItemPictureLoader(QLabel *Img, std::function<void(const KvlError &)> failure, QObject *parent)
    : QObject(parent), m_img(Img), m_failure(std::move(failure)), m_cache(cacheBytes)
{
    // One picture at a time: a request overtaken while it waits is never read.
    m_pool.setMaxThreadCount(1);
}

ItemPictureLoader::~ItemPictureLoader()
{
    cancel();
    m_pool.waitForDone();
}

QString ItemPictureLoader::cacheKey(const PaneRequest &request)
{
    // The key names the entry's file when there is one, and the default only when the entry has
    // none.
    const QFileInfo info(request.file.isEmpty() ? request.defaultFile : request.file);
    // A missing file gives an empty key, which start and apply treat as a picture that is never
    // cached.
    if (!info.isFile())
        return {};
    // A replaced file changes its size or modification time and so misses the cache. The box and
    // the ratio are part of the key because the pixmap was read at that size.
    return QStringLiteral("%1\n%2\n%3\n%4x%5@%6")
        .arg(info.absoluteFilePath())
        .arg(info.size())
        .arg(info.lastModified().toMSecsSinceEpoch())
        .arg(request.shownSize.width())
        .arg(request.shownSize.height())
        .arg(request.ratio);
}

bool ItemPictureLoader::start(const RecordSet &records, const AppContext &context, PaneRequest *request, QString *key)
{
    if (!m_img || !paneRequest(*m_img, records, context, request))
        return false;
    // The generation moves on before any cache hit is shown, so a read still pending for an
    // earlier entry is dropped either way.
    cancel();
    *key = cacheKey(*request);
    if (const Shown *shown = key->isEmpty() ? nullptr : m_cache.object(*key)) {
        showPixmap(*m_img, request->tag, shown->pixmap, shown->problem);
        return false;
    }
    return true;
}

void ItemPictureLoader::showLater(const RecordSet &records, const AppContext &context)
{
    PaneRequest request;
    QString key;
    if (!start(records, context, &request, &key))
        return;
    // The tag follows the entry at once, so that the enlarged picture is the current entry's;
    // the pane stays empty rather than show the entry left.
    clearPicture(*m_img);
    m_img->setProperty(pictureTagProperty(), request.tag);
    m_loading = true;
    const quint64 generation = m_generation.load();
    m_pool.start([this, generation, request, key] {
        // Checked before reading, so a task queued behind a newer request returns without decoding
        // anything.
        if (generation != m_generation.load())
            return; // a later move has asked for another picture
        const PanePicture picture = readPanePicture(request);
        // Showing touches the label, so the result goes back to the GUI thread as a queued call on
        // this object.
        QMetaObject::invokeMethod(
            this, [this, generation, request, picture, key] { finished(generation, request, picture, key); },
            Qt::QueuedConnection);
    });
}

void ItemPictureLoader::showNow(const RecordSet &records, const AppContext &context)
{
    PaneRequest request;
    QString key;
    if (start(records, context, &request, &key))
        apply(request, readPanePicture(request), key);
}

void ItemPictureLoader::cancel()
{
    ++m_generation;
    m_loading = false;
}

void ItemPictureLoader::forget()
{
    m_cache.clear();
}

void ItemPictureLoader::finished(quint64 generation, const PaneRequest &request, const PanePicture &picture,
                                 const QString &key)
{
    // Checked again on the GUI thread: a move made while the picture was read, or a destroyed
    // pane, drops the result.
    if (generation != m_generation.load() || !m_img)
        return;
    m_loading = false;
    try {
        apply(request, picture, key);
    } catch (const KvlError &e) {
        // No caller is waiting here to catch the throw, so the failure of the default picture goes
        // to the callback.
        if (m_failure)
            m_failure(e);
    }
}

void ItemPictureLoader::apply(const PaneRequest &request, const PanePicture &picture, const QString &key)
{
    showPanePicture(*m_img, request, picture);
    if (!key.isEmpty()) {
        auto *shown = new Shown{m_img->pixmap(), picture.problem};
        // The cost is four bytes per pixel against the 8 MiB budget; for example 400×300 costs
        // 480,000. It is kept at 1 or more.
        const qint64 bytes = qint64(shown->pixmap.width()) * shown->pixmap.height() * 4;
        m_cache.insert(key, shown, std::max<qint64>(1, bytes));
    }
}

} // namespace kvl
