/*
 * Builds the picture frame: a main window whose workspace holds borderless child windows, and
 * whose menu bar is rebuilt from the menu stored on a child's sub-window whenever that child
 * becomes active. PicFrm is one such child. It is a label showing a picture at its natural size,
 * with a File menu whose Print item prints the window. A child enters the frame through addChild,
 * which PicFrm::showIn calls, and is brought forward with activateChild. The frame refuses to
 * close while any child is still open.
 */
#include "PicMainFrm.h"

#include "PicturePrinting.h"
#include "common/Twips.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>

namespace kvl {

// Both the frame and its sub-windows delete themselves on close, so anything holding them must
// watch for their going.
PicMainFrm::PicMainFrm(QWidget *parent) : QMainWindow(parent, Qt::Window)
{
    setObjectName(QStringLiteral("PicMainFrm"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Enlarged Picture"));
    mdiArea = new QMdiArea(this);
    mdiArea->setObjectName(QStringLiteral("mdiArea"));
    mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mdiArea);
    resize(px(widthTwips), px(heightTwips));
    // Activation goes through showMenuOf, so the bar always follows the active child.
    connect(mdiArea, &QMdiArea::subWindowActivated, this, &PicMainFrm::showMenuOf);
}

PicMainFrm::~PicMainFrm()
{
    // The workspace reports the children's going while it is destroyed; this window is gone by then.
    disconnect(mdiArea, nullptr, this, nullptr);
}

QMdiSubWindow *PicMainFrm::addChild(QWidget *child, QMenu *menu)
{
    QMdiSubWindow *window = mdiArea->addSubWindow(child, Qt::SubWindow | Qt::FramelessWindowHint);
    // The menu is stored on the sub-window as a property, so showMenuOf can find it from the
    // activated sub-window alone; a child added with a null menu leaves the bar empty.
    window->setProperty("childMenu", QVariant::fromValue(static_cast<QObject *>(menu)));
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->move(0, 0);
    window->resize(child->size());
    window->show();
    activateChild(child);
    return window;
}

void PicMainFrm::activateChild(QWidget *child)
{
    const auto windows = mdiArea->subWindowList();
    for (QMdiSubWindow *window : windows) {
        if (window->widget() == child) {
            // Resizing again picks up a size the child took after it was added, such as a new
            // picture given to PicFrm::showPicture.
            window->resize(child->size());
            window->raise();
            mdiArea->setActiveSubWindow(window);
            // Sets the menu bar directly, as well as through the activation signal connected in
            // the constructor.
            showMenuOf(window);
        }
    }
}

void PicMainFrm::widenFor(const QWidget &child, int maxWidth)
{
    // extra is what the frame adds around the viewport. A frame 440 wide with a 420 viewport gives
    // 20, so a child 800 wide beside a 17-pixel scroll bar wants 837, capped at maxWidth. The
    // frame only ever grows here.
    const int extra = width() - mdiArea->viewport()->width();
    const int wanted = qMin(child.width() + extra + mdiArea->verticalScrollBar()->sizeHint().width(), maxWidth);
    if (width() < wanted)
        resize(wanted, height());
}

void PicMainFrm::showMenuOf(QMdiSubWindow *window)
{
    // Leaving the frame deactivates the child; its menu stays until another child takes over.
    if (!window)
        return;
    auto *menu = qobject_cast<QMenu *>(window->property("childMenu").value<QObject *>());
    // Each activation replaces the whole bar, so only the active child's menu is shown.
    menuBar()->clear();
    if (menu)
        menuBar()->addMenu(menu);
}

void PicMainFrm::closeEvent(QCloseEvent *event)
{
    mdiArea->closeAllSubWindows();
    // A child that refuses its close stays listed; the frame then ignores its own close and stays
    // open with it.
    if (!mdiArea->subWindowList().isEmpty()) {
        event->ignore();
        return;
    }
    event->accept();
}

PicFrm::PicFrm(Services &services, PrintService &printer, QWidget *parent)
    : QWidget(parent), m_services(services), m_printer(printer)
{
    setObjectName(QStringLiteral("PicFrm"));
    setWindowTitle(QStringLiteral("Enlarged Picture"));
    Picture1 = new QLabel(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->move(0, 0);

    mnuFile = new QMenu(QStringLiteral("&File"), this);
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuPrint = mnuFile->addAction(QStringLiteral("&Print"));
    mnuPrint->setObjectName(QStringLiteral("mnuPrint"));
    connect(mnuPrint, &QAction::triggered, this, &PicFrm::print);
}

void PicFrm::showPicture(const QImage &picture)
{
    const QPixmap pixmap = QPixmap::fromImage(picture);
    Picture1->setPixmap(pixmap);
    // deviceIndependentSize divides by the pixmap's device pixel ratio: an 800×600 image at ratio
    // 2 gives 400×300, the size both the label and the window take.
    const QSize size = pixmap.deviceIndependentSize().toSize();
    Picture1->resize(size);
    resize(size);
    // The fixed size is what activateChild later copies onto the sub-window.
    setFixedSize(size);
}

void PicFrm::showIn(PicMainFrm &frame)
{
    frame.addChild(this, mnuFile);
}

void PicFrm::print()
{
    printWindow(this, m_printer, m_services);
}

} // namespace kvl
