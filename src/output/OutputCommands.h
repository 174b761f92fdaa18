#pragma once

#include "OutputFiles.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

namespace kvl {

class AppContext;
class DataControl;
class RecordView;
class PrintParams;

// The printed list and the web page of the entries the record view shows (the whole open
// category, a sort of it or a search result), in their current order.
//
// Generate Print writes the list as a document into the print folder and opens it with the
// desktop's word processor, where the user prints it; when nothing opens it a message says
// where it is. Generate PDF does the same with a PDF document. Generate Web Page writes it as a page into "InventoryWeb" on a chosen drive.
// Both refuse while a search shows only some fields, and when there are no entries.
class OutputCommands : public QObject
{
    Q_OBJECT

public:
    // The lists are made of what the record view shows; mainWindow parents and centres the dialogs.
    OutputCommands(AppContext &context, RecordView &view, QWidget *mainWindow);

    // Where printed lists are written; defaultPrintFolder() unless set.
    const QString &printFolder() const { return m_printFolder; }
    void setPrintFolder(const QString &folder) { m_printFolder = folder; }

public slots:
    // "&Generate Print" (Ctrl+P, tool bar button "tlbPrint").
    void onPrint();
    // "&Generate Web Page" (Ctrl+W, tool bar button "tlbWebPage").
    void onWebPage();
    // "Generate &PDF": the printed list as a PDF document, made and opened as Generate Print
    // makes and opens the word-processor document.
    void onPdf();

signals:
    // A printed list or web page was written to the file.
    void documentWritten(const QString &path);

private:
    bool canGenerate();
    void showPrintParams(QWidget *parent, bool makeWeb, const QString &driveRoot, const QString &pageName,
                         ListFormat format);
    void generate(PrintParams &dialog, ListFormat format);

    AppContext &m_ctx;
    RecordView &m_view;
    DataControl &m_data;
    QPointer<QWidget> m_main;
    QString m_printFolder;
};

} // namespace kvl
