#pragma once

#include "pictures/PictureFiles.h"

#include <QObject>
#include <QPointer>

class QLabel;
class QWidget;

namespace kvl {

class AppContext;
class DataControl;
class FrmPics;
class ItemPictureLoader;
class PicFrm;
class PicMainFrm;
class PrintService;

// The picture commands of the main window, working on the current entry of the record view's
// data control and on its picture pane Img (whose double-click shows the enlarged picture).
class PictureCommands : public QObject
{
    Q_OBJECT

public:
    // mainWindow parents the picture windows and dialogs; printer defaults to the desktop's.
    PictureCommands(AppContext &context, DataControl &records, QLabel *Img, QWidget *mainWindow,
                    PrintService *printer = nullptr);
    ~PictureCommands() override;

    // Shows the current entry's picture in the pane; a failure goes to the error report.
    void setPicture();
    // The same after a move: the pane's tag follows at once, a picture not read before is read
    // on a worker thread and shown when it is ready, unless a later move has overtaken it.
    void followCurrentEntry();
    // Empties the pane, also of a picture still being read.
    void clearPicture();
    // Lets go of the pictures read so far (a category was closed).
    void forgetPictures();
    // True while the pane waits for a picture being read.
    bool pictureLoading() const;
    // Set Picture (CmdPicture, F5): copies a chosen picture into the pictures folder under its
    // upper-cased name and makes it the current entry's picture.
    void onSetPicture();
    // Picture List (F7): the modal list of the pictures folder with its preview.
    void onPictureList();
    // Show Small Pictures (CmdPics): the thumbnail window.
    void onShowSmallPictures();
    // The double-click on the pane: the enlarged picture of the entry shown.
    void showEnlargedPicture();

    // The windows while they are open.
    PicMainFrm *picMainFrm() const;
    PicFrm *picFrm() const;
    FrmPics *frmPics() const;

signals:
    // Set Picture gave an entry a new picture.
    void pictureSet(const kvl::EntryPicture &picture);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool hasRecords() const;
    void emptyRecords();
    PicMainFrm *frame();

    AppContext &m_ctx;
    DataControl &m_data;
    QPointer<QLabel> m_img;
    QPointer<QWidget> m_main;
    PrintService &m_printer;
    ItemPictureLoader *m_loader;
    QPointer<PicMainFrm> m_frame;
    QPointer<PicFrm> m_picFrm;
    QPointer<FrmPics> m_frmPics;
};

} // namespace kvl
