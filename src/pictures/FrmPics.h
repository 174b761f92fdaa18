#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class QAction;
class QLabel;
class QMenu;

namespace kvl {

class AppContext;
class PicMainFrm;
class PrintService;
class RecordSet;

// The thumbnail window: a small picture of every entry of the open table that has one, in rows
// of three, each with the entry's Particulars under it. A click on a picture makes its entry the
// current one of the record view.
class FrmPics : public QWidget
{
    Q_OBJECT

public:
    FrmPics(AppContext &context, RecordSet &records, PrintService &printer, QWidget *parent = nullptr);

    // Builds the thumbnails from picset, lays them out and returns to the first entry.
    void load();
    // A click on thumbnail index (1 and up): makes its entry the current one.
    void thumbnailClick(int index);
    // "&Print": prints the window.
    void print();
    // Puts the window into the frame, its menu showing while it is active.
    void showIn(PicMainFrm &frame);

signals:
    // The window was closed (not merely destroyed with its frame).
    void closed();
    // The window made an entry the current one (or closed): its picture is due in the main window.
    void pictureDue();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // The record view's record set itself: moving it moves the main window's grid.
    QPointer<RecordSet> picset;
    // The pictures and their labels, "Img(i)" and "Label(i)"; index 0 of each is the hidden template.
    QList<QLabel *> Img;
    QList<QLabel *> Label;
    QMenu *mnuFile;
    QAction *mnuPrint;

    struct Entry
    {
        qint64 rowid = -1;
        QString particulars;
    };

    // file: the picture file found in the pictures folder; empty when there is none.
    void addThumbnail(const QString &particulars, const QString &file);
    void layoutThumbnails();
    int findEntry(const Entry &entry) const;

    AppContext &m_ctx;
    PrintService &m_printer;
    QList<Entry> m_entries; // index i - 1 belongs to thumbnail i
    QString m_database;     // the category the thumbnails were built from
    QString m_table;
};

} // namespace kvl
