/*
 * Prints images through Qt's print system, and prints a window by grabbing its contents as an
 * image. QtPrintService picks a printer, lets the user confirm it in the print dialog and draws
 * the image on one page. printWindow checks for printers, grabs the window and turns any failure
 * into a single message.
 */
#include "PicturePrinting.h"

#include "common/KvlError.h"
#include "common/Services.h"

#include <QPainter>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QWidget>

namespace kvl {

QStringList QtPrintService::printers()
{
    return QPrinterInfo::availablePrinterNames();
}

bool QtPrintService::printImage(const QImage &image, const QString &documentName, QWidget *parent)
{
    // Without a default printer, the first printer listed is used.
    QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        const QStringList names = QPrinterInfo::availablePrinterNames();
        if (names.isEmpty())
            throw KvlError(KvlError::Unexpected, QStringLiteral("No printer is installed."));
        info = QPrinterInfo::printerInfo(names.first());
    }
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setDocName(documentName);
    QPrintDialog dialog(&printer, parent);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    if (dialog.exec() != QDialog::Accepted)
        return false;

    QPainter painter;
    if (!painter.begin(&printer))
        throw KvlError(KvlError::Unexpected,
                       QStringLiteral("The printer \"%1\" cannot be started.").arg(printer.printerName()));
    // The window keeps its size on paper (one pixel is 1/96 inch) unless the page is smaller.
    const QRect page = painter.viewport();
    // scale is printer dots per screen pixel: 600 dpi at ratio 1 gives 6.25, so an image 800 wide
    // takes 5000 dots, about 8.3 inches. Ratio 2 halves that. Only a result larger than the page
    // is shrunk, keeping its proportions.
    const double scale = printer.resolution() / 96.0 / (image.devicePixelRatio() > 0 ? image.devicePixelRatio() : 1.0);
    QSizeF size(image.width() * scale, image.height() * scale);
    if (size.width() > page.width() || size.height() > page.height())
        size.scale(page.size(), Qt::KeepAspectRatio);
    painter.drawImage(QRectF(QPointF(0, 0), size), image);
    if (!painter.end())
        throw KvlError(KvlError::Unexpected, QStringLiteral("The picture could not be printed."));
    return true;
}

PrintService &defaultPrintService()
{
    // Created on the first call and shared by every later one.
    static QtPrintService service;
    return service;
}

void printWindow(QWidget *window, PrintService &printer, Services &services)
{
    try {
        if (printer.printers().isEmpty())
            throw KvlError(KvlError::Unexpected, QStringLiteral("No printer is installed."));
        const QImage image = window->grab().toImage();
        if (image.isNull())
            throw KvlError(KvlError::Unexpected, QStringLiteral("The window has nothing to print."));
        // A window with an empty title takes the title of its top-level window.
        const QString name = window->windowTitle().isEmpty() ? window->window()->windowTitle() : window->windowTitle();
        // The returned false of a cancelled dialog is ignored, so cancelling prints and says
        // nothing.
        printer.printImage(image, name, window);
    } catch (const std::exception &) {
        services.message(QStringLiteral("No printers installed."), QStringLiteral("No printer"), MsgIcon::Critical);
    }
}

} // namespace kvl
