#pragma once

#include "pictures/PictureFiles.h"
#include "scan/PictureCodes.h"

#include <QDialog>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QThreadPool>

class QLabel;
class QTreeWidget;

namespace kvl {

class AppContext;
class CodeIndex;

// "Codes on the picture": the codes read from an entry's new picture, each with a tick (ticked
// when the entry can take it), its kind and a note for a code that an entry holds already. OK
// gives the ticked codes to the entry.
class PictureCodesDialog : public QDialog
{
    Q_OBJECT

public:
    // One code found, and who holds it: an empty note when no entry does.
    struct Row
    {
        PictureCode code;
        QString note;
        bool free = true; // no entry holds it, so the entry can take it
    };

    PictureCodesDialog(const QString &particulars, const QList<Row> &rows, QWidget *parent = nullptr);

    // The codes ticked, in the list's order.
    QStringList ticked() const;

private:
    QTreeWidget *m_list;
};

// Offers the codes printed on a picture just set for an entry. The picture is read by the program
// kvl-piccodes beside this one, so that neither a large photograph holds up the window nor a
// picture that upsets the code reader library ends this program (where that program is missing,
// a worker thread reads it); pictures set one after the other are read in turn. When a picture
// shows codes, the dialog
// "Codes on the picture" opens over the main window, and the codes ticked there are given to the
// entry (pack 1), each checked and free in the whole data folder. A picture without codes is
// passed over without a word.
class PictureCodeOffer : public QObject
{
    Q_OBJECT

public:
    PictureCodeOffer(AppContext &context, CodeIndex &index, QWidget *mainWindow);
    ~PictureCodeOffer() override;

    // The program that reads a picture's codes; kvl-piccodes in this program's folder unless set.
    void setReaderProgram(const QString &program) { m_program = program; }
    const QString &readerProgram() const { return m_program; }
    // How long the reader program may take over one picture before it is ended as stuck.
    void setTimeLimit(int milliseconds) { m_timeLimitMs = milliseconds; }

    // Reads the codes of a picture just set for an entry and offers them.
    void offer(const kvl::EntryPicture &picture);
    // True while a picture is being read or waits for its turn.
    bool isReading() const { return m_busy || !m_waiting.isEmpty(); }

signals:
    // A picture was read (and its codes offered when it showed any).
    void pictureRead(const QStringList &codes);

private:
    void readNext();
    // Reads the picture in the reader program, or on a worker thread.
    void readApart(const EntryPicture &picture);
    void readHere(const EntryPicture &picture);
    void read(const EntryPicture &picture, const QList<PictureCode> &codes);
    void give(const EntryPicture &picture, const QString &particulars, const QStringList &codes);

    AppContext &m_ctx;
    CodeIndex &m_index;
    QPointer<QWidget> m_main;
    QString m_program;
    QList<EntryPicture> m_waiting;
    bool m_busy = false;
    int m_timeLimitMs = 30'000; // a camera's largest pictures take well under a second
    QThreadPool m_pool; // last member: its threads end before anything else goes
};

} // namespace kvl
