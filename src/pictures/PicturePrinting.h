#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

class QWidget;

namespace kvl {

class Services;

// Prints pictures. Production asks the desktop's print system; tests hand in their own.
class PrintService
{
public:
    virtual ~PrintService() = default;

    // The names of the printers the system knows; empty when none is installed.
    virtual QStringList printers() = 0;

    // Lets the user confirm the printer in the print dialog and prints the image on one page.
    // Returns false when the user cancelled; throws KvlError when printing fails.
    virtual bool printImage(const QImage &image, const QString &documentName, QWidget *parent) = 0;
};

// The print system of the desktop: QPrinterInfo for the printers, QPrintDialog and QPrinter.
class QtPrintService : public PrintService
{
public:
    QStringList printers() override;
    bool printImage(const QImage &image, const QString &documentName, QWidget *parent) override;
};

// The print service of the running program.
PrintService &defaultPrintService();

// Prints an image of the window's contents. Any failure, no installed printer included, shows
// "No printers installed."; a cancelled print dialog prints nothing and says nothing.
void printWindow(QWidget *window, PrintService &printer, Services &services);

} // namespace kvl
