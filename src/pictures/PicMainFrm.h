#pragma once

#include <QImage>
#include <QMainWindow>
#include <QWidget>

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;

namespace kvl {

class PrintService;
class Services;

// The frame window of the enlarged picture and the thumbnails: a workspace holding the child
// windows, whose menu bar shows the menu of the child that is active.
class PicMainFrm : public QMainWindow
{
    Q_OBJECT

public:
    static constexpr int widthTwips = 6600;
    static constexpr int heightTwips = 6375;

    explicit PicMainFrm(QWidget *parent = nullptr);
    ~PicMainFrm() override;

    // Puts a borderless child window into the workspace at its top-left corner and makes it
    // active; menu is the child's menu, shown in the menu bar while the child is active.
    QMdiSubWindow *addChild(QWidget *child, QMenu *menu);
    // Brings a child window forward.
    void activateChild(QWidget *child);
    // Widens the frame, up to maxWidth, so that the child shows whole beside a vertical scroll bar.
    void widenFor(const QWidget &child, int maxWidth);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QMdiArea *mdiArea;

    void showMenuOf(QMdiSubWindow *window);
};

// The enlarged picture: Picture1 at the top-left corner in the picture's own size.
class PicFrm : public QWidget
{
    Q_OBJECT

public:
    PicFrm(Services &services, PrintService &printer, QWidget *parent = nullptr);

    // Shows the picture in its natural size and gives the window that size.
    void showPicture(const QImage &picture);
    // "&Print": prints the window.
    void print();
    // Puts the window into the frame, its menu showing while it is active.
    void showIn(PicMainFrm &frame);

private:
    QLabel *Picture1;
    QMenu *mnuFile;
    QAction *mnuPrint;

    Services &m_services;
    PrintService &m_printer;
};

} // namespace kvl
