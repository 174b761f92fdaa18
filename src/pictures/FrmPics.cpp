/*
 * Shows a window of thumbnails, one for each row of the shared record set whose Picture value is
 * not empty or the no-picture marker, and turns a click on one into a move of that record set. The
 * constructor makes the hidden index-0 image and label templates and the File menu. load walks
 * picset, keeps each entry's rowid and Particulars in m_entries, adds a thumbnail for it and lays
 * them all out. Each image's index property comes back through eventFilter to thumbnailClick,
 * which finds the row again with findEntry. pictureDue is emitted after load, after a successful
 * click and on close.
 */
#include "FrmPics.h"

#include "PicMainFrm.h"
#include "PictureFiles.h"
#include "PicturePrinting.h"
#include "common/AppContext.h"
#include "common/KvlError.h"
#include "common/Services.h"
#include "common/Twips.h"
#include "store/RecordSet.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>

namespace kvl {

FrmPics::FrmPics(AppContext &context, RecordSet &records, PrintService &printer,
                 QWidget *parent)
    : QWidget(parent), picset(&records), m_ctx(context), m_printer(printer)
{
    setObjectName(QStringLiteral("FrmPics"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    // The templates every thumbnail is copied from; the picture lies outside the window.
    auto *image = new QLabel(this);
    image->setObjectName(QStringLiteral("Img(0)"));
    image->setProperty("index", 0);
    image->setScaledContents(true);
    image->setGeometry(twipsRect(thumbnails::imageRects(0).first()));
    Img << image;

    auto *label = new QLabel(QStringLiteral("Label"), this);
    label->setObjectName(QStringLiteral("Label(0)"));
    label->setProperty("index", 0);
    QFont font = label->font();
    font.setPointSizeF(8.25);
    font.setBold(true);
    label->setFont(font);
    QPalette labelPalette = label->palette();
    labelPalette.setColor(QPalette::WindowText, QColor(255, 0, 0));
    label->setPalette(labelPalette);
    label->setAutoFillBackground(false);
    label->move(px(thumbnails::templateLabelLeft), px(thumbnails::templateLabelTop));
    // The template label takes the height of one line of its bold font; the window height here and
    // in layoutThumbnails is worked out from a label's height.
    label->adjustSize();
    label->hide();
    Label << label;

    mnuFile = new QMenu(QStringLiteral("&File"), this);
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuPrint = mnuFile->addAction(QStringLiteral("&Print"));
    mnuPrint->setObjectName(QStringLiteral("mnuPrint"));
    connect(mnuPrint, &QAction::triggered, this, &FrmPics::print);

    // With no thumbnails yet, the window is sized for zero of them, using the template label's
    // height converted back to twips.
    resize(px(thumbnails::windowWidth),
           px(thumbnails::windowHeight(thumbnails::imageRects(0), twips(label->height()))));
}

void FrmPics::load()
{
    // The category is remembered so that findEntry can refuse a click once another database or
    // table has been opened.
    m_database = m_ctx.current.categoryDbPath;
    m_table = m_ctx.current.categoryTable;
    RecordSet *records = picset;
    if (records && records->isOpen()) {
        const int pictureColumn = records->fieldIndex(QStringLiteral("Picture"));
        const int particularsColumn = records->fieldIndex(QStringLiteral("Particulars"));
        // Without a Picture column the loop runs zero times and the window stays empty.
        const int count = pictureColumn < 0 ? 0 : records->recordCount();
        for (int row = 0; row < count; ++row) {
            try {
                const QString picture = records->valueAt(row, pictureColumn).toString();
                if (picture.isEmpty() || picture == noPictureValue())
                    continue;
                Entry entry;
                entry.rowid = records->rowidAt(row);
                if (particularsColumn >= 0)
                    entry.particulars = records->valueAt(row, particularsColumn).toString();
                // The entry is appended next to its thumbnail, keeping m_entries[i - 1] paired
                // with Img[i] in row order.
                m_entries << entry;
                // An empty result from findPictureFile gives a thumbnail that stays blank but is
                // still clickable.
                addThumbnail(entry.particulars, findPictureFile(m_ctx.current.picturesPath, picture));
            } catch (const std::exception &) {
                // An entry that cannot be read gets no thumbnail; the others still do.
            }
        }
        // A failure to move to the first record is ignored; the thumbnails already built stay.
        try {
            if (!records->isEmpty())
                records->moveFirst();
        } catch (const std::exception &) {
        }
    }
    layoutThumbnails();
    // When the widget is embedded, the title goes on its enclosing window instead.
    if (window() != this)
        window()->setWindowTitle(QStringLiteral("Picture Thumbnails"));
    // Emitted even when no thumbnail was made, so the main window's picture follows the move to
    // the first entry.
    emit pictureDue();
}

void FrmPics::addThumbnail(const QString &particulars, const QString &file)
{
    // Img already holds the template at index 0, so the first real thumbnail gets index 1.
    const int index = int(Img.size());
    const QSize size(px(thumbnails::imageWidth), px(thumbnails::imageHeight));

    auto *image = new QLabel(this);
    image->setObjectName(QStringLiteral("Img(%1)").arg(index));
    image->setProperty("index", index);
    image->setScaledContents(true);
    image->setCursor(Qt::PointingHandCursor);
    image->resize(size);
    // A file that is not in the pictures folder or cannot be read leaves its thumbnail blank.
    if (!file.isEmpty()) {
        const qreal ratio = devicePixelRatioF();
        // The picture is decoded straight at the thumbnail's device-pixel size and then tagged
        // with the ratio. At a ratio of 2 it is read at twice the logical size and still painted
        // at that logical size.
        QImage picture = readPicture(file, nullptr, size * ratio);
        if (!picture.isNull()) {
            picture.setDevicePixelRatio(ratio);
            image->setPixmap(QPixmap::fromImage(picture));
        }
    }
    // The filter sends this image's mouse releases to eventFilter, which turns them into clicks.
    image->installEventFilter(this);
    image->show();
    Img << image;

    QLabel *templ = Label.first();
    auto *label = new QLabel(this);
    label->setObjectName(QStringLiteral("Label(%1)").arg(index));
    label->setProperty("index", index);
    // Font and colour are copied from the hidden template, so the thumbnail labels always match
    // it.
    label->setFont(templ->font());
    label->setPalette(templ->palette());
    label->setAutoFillBackground(false);
    // A long name is shortened to its picture's width so that it never runs into its neighbour.
    const QString shown = label->fontMetrics().elidedText(particulars, Qt::ElideRight, size.width());
    label->setText(shown);
    if (shown != particulars)
        label->setToolTip(particulars);
    label->setProperty("particulars", particulars);
    label->adjustSize();
    label->show();
    Label << label;
}

void FrmPics::layoutThumbnails()
{
    // Img includes the template, so count is the number of real thumbnails, and the loop reads
    // rects at the same indexes 1 to count as the widgets.
    const int count = int(Img.size()) - 1;
    const QList<QRect> rects = thumbnails::imageRects(count);
    for (int i = 1; i <= count; ++i) {
        Img[i]->setGeometry(twipsRect(rects[i]));
        const QPoint label = thumbnails::labelPos(rects, i);
        Label[i]->move(px(label.x()), px(label.y()));
    }
    // The window height comes from the last label's height, which is the template's when there are
    // no thumbnails.
    const int labelHeight = twips(Label.last()->height());
    resize(px(thumbnails::windowWidth), px(thumbnails::windowHeight(rects, labelHeight)));
}

int FrmPics::findEntry(const Entry &entry) const
{
    const RecordSet *records = picset;
    // A click is refused when picset has gone (it is set to null on close) or when the current
    // category differs from the one load used.
    if (!records || !records->isOpen() || m_database != m_ctx.current.categoryDbPath ||
        m_table != m_ctx.current.categoryTable)
        return -1;
    // A rowid of -1 or less falls back to matching Particulars; with duplicate Particulars the
    // earliest row wins.
    if (entry.rowid >= 0)
        return records->rowOf(entry.rowid);
    // Records read without their rowids: the first entry with the same Particulars.
    const int column = records->fieldIndex(QStringLiteral("Particulars"));
    if (column < 0)
        return -1;
    for (int row = 0; row < records->recordCount(); ++row) {
        if (records->valueAt(row, column).toString() == entry.particulars)
            return row;
    }
    return -1;
}

void FrmPics::thumbnailClick(int index)
{
    // Index 0 is the template, and anything past m_entries has no entry, so both are ignored.
    if (index < 1 || index > m_entries.size())
        return;
    Services &services = m_ctx.services();
    try {
        const int row = findEntry(m_entries[index - 1]);
        if (row < 0) {
            services.message(QStringLiteral("The entry of this picture is no longer in the open category."),
                             QStringLiteral("Entry Not Found"), MsgIcon::Exclamation);
            return;
        }
        // The guard from quietMoves lives until the try block ends, so it covers the moveTo.
        const auto quiet = picset->quietMoves();
        picset->moveTo(row);
    } catch (const KvlError &e) {
        services.errorReport(e);
        return;
    } catch (const std::exception &e) {
        // Any other exception is reported as Unexpected, its what() text read in the local 8-bit
        // encoding.
        services.errorReport(KvlError(KvlError::Unexpected, QString::fromLocal8Bit(e.what())));
        return;
    }
    // Reached only after a successful move; a missing entry or an error has already returned.
    emit pictureDue();
}

void FrmPics::showIn(PicMainFrm &frame)
{
    frame.addChild(this, mnuFile);
}

void FrmPics::print()
{
    printWindow(this, m_printer, m_ctx.services());
}

bool FrmPics::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        auto *image = qobject_cast<QLabel *>(watched);
        auto *mouse = static_cast<QMouseEvent *>(event);
        // A release counts as a click only for the left button and only inside the image, so
        // dragging off a thumbnail before letting go does nothing. A handled release is consumed.
        if (image && mouse->button() == Qt::LeftButton && image->rect().contains(mouse->position().toPoint())) {
            thumbnailClick(image->property("index").toInt());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FrmPics::closeEvent(QCloseEvent *event)
{
    // picset is dropped before the signals go out, so any later click finds no record set and
    // findEntry returns -1.
    picset = nullptr;
    event->accept();
    emit pictureDue();
    emit closed();
}

} // namespace kvl
