#pragma once

#include <QCache>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <functional>

class QLabel;

namespace kvl {

class AppContext;
class KvlError;
class RecordSet;

// The name of the picture pane's property that holds the full path of the shown entry's picture
// file, as setPicture built it (also when that file does not exist); empty when nothing is shown.
inline const char *pictureTagProperty()
{
    return "tag";
}

// What the pane is to show for the current entry, worked out without reading any picture.
struct PaneRequest
{
    QString tag;         // the pictures folder and the entry's "Picture" value
    QString file;        // the entry's picture file, or empty when there is none
    QString defaultFile; // Default.jpg, shown when the entry's file is missing or unreadable
    QSize shownSize;     // the pane's box in device pixels; invalid when the pane does not stretch
    qreal ratio = 1.0;
};

// The picture read for a request. Reading touches no widget, so it may run off the GUI thread.
struct PanePicture
{
    QImage image;           // null when neither the entry's picture nor the default could be read
    QString problem;        // why the entry's picture could not be read, when it could not
    QString defaultProblem; // why the default could not be read, when it had to be and could not
};

// The request for the current entry; false when the record set has no current entry.
bool paneRequest(const QLabel &Img, const RecordSet &records, const AppContext &context, PaneRequest *request);

// Reads the entry's picture, or the default, at the size shown.
PanePicture readPanePicture(const PaneRequest &request);

// Shows a picture read for the request in the pane and sets the tag. Throws KvlError when the
// default picture could not be read (the pane is then cleared, the tag still set).
void showPanePicture(QLabel &Img, const PaneRequest &request, const PanePicture &picture);

// Shows the current entry's picture in the picture pane Img: the file named by its "Picture"
// value in the pictures folder (letter case ignored), or the default picture Default.jpg when
// there is no such file or it cannot be read as a picture. Sets the tag to the entry's picture
// path. Does nothing when the record set has no current entry. Throws KvlError when the
// default picture itself cannot be read (the pane is then cleared).
void setPicture(QLabel &Img, const RecordSet &records, const AppContext &context);

// Empties the picture pane and its tag.
void clearPicture(QLabel &Img);

// The pane's tag.
QString pictureTag(const QLabel &Img);

// Keeps the picture pane on the current entry while the user moves through the entries.
// A photograph takes a noticeable time to decode even at the pane's size, so a move sets the
// pane's tag at once and reads the picture on a worker thread: the grid paints and the next
// move is taken without waiting. Only the last requested picture is ever shown; requests
// overtaken by a later move are dropped before they are read. Pictures already read are kept,
// by file, size, modification time and pane size, and shown at once.
class ItemPictureLoader : public QObject
{
    Q_OBJECT

public:
    // failure receives what setPicture would throw when the default picture cannot be read.
    ItemPictureLoader(QLabel *Img, std::function<void(const KvlError &)> failure, QObject *parent = nullptr);
    ~ItemPictureLoader() override;

    // The current entry's picture: shown at once when it was read before, otherwise the pane is
    // emptied (the tag already names the new entry's picture) until the picture is read.
    void showLater(const RecordSet &records, const AppContext &context);
    // The same, read here and now. Throws as setPicture does.
    void showNow(const RecordSet &records, const AppContext &context);
    // Drops a picture still being read, so that it never reaches the pane.
    void cancel();
    // Lets go of the pictures read so far.
    void forget();

    // True while a picture for the pane is being read.
    bool isLoading() const { return m_loading; }

private:
    struct Shown
    {
        QPixmap pixmap;
        QString problem;
    };
    static QString cacheKey(const PaneRequest &request);
    // Works out the request and its cache key, and shows a picture read before at once. True
    // when the picture is still to be read.
    bool start(const RecordSet &records, const AppContext &context, PaneRequest *request, QString *key);
    void apply(const PaneRequest &request, const PanePicture &picture, const QString &key);
    void finished(quint64 generation, const PaneRequest &request, const PanePicture &picture, const QString &key);

    QPointer<QLabel> m_img;
    std::function<void(const KvlError &)> m_failure;
    QCache<QString, Shown> m_cache;
    std::atomic<quint64> m_generation{0};
    bool m_loading = false;
    QThreadPool m_pool; // last member: its threads end before anything else goes
};

} // namespace kvl
