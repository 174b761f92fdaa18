#pragma once

#include "LowStock.h"
#include "output/OutputFiles.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace kvl {

class AppContext;

// "Low Stock": every entry of every category whose Quantity is below its minimum or above its
// maximum, with its category path, read from the databases through connections of the window's
// own (the record view is left alone). The list is made when the window is first shown and again
// on Refresh; Print writes it as the word-processor document and PDF as a PDF document, both into
// the printed-list folder, and opens it. Open Entry (or a double click) asks the main window to
// show the chosen entry; the window stays open beside it.
class FrmLowStock : public QDialog
{
    Q_OBJECT

public:
    explicit FrmLowStock(AppContext &context, QWidget *parent = nullptr);

    // Where the printed lists are written; defaultPrintFolder() unless set.
    const QString &printFolder() const { return m_printFolder; }
    void setPrintFolder(const QString &folder) { m_printFolder = folder; }

    // Refresh: walks every category database and fills LV. Databases that cannot be read are
    // named to the user afterwards.
    void onRefresh();
    // Print / PDF: writes the list and opens it; says so when the list is empty.
    void printList(ListFormat format);
    // Open Entry: emits openEntryRequested for the selected row; asks for a selection when
    // there is none.
    void onOpenEntry();

    const QVector<LowStockRow> &rows() const { return m_rows; }
    const QString &lastWritten() const { return m_lastWritten; }

    // The heading of the printed list and the name its files begin with.
    static QString heading() { return QStringLiteral("Low Stock"); }

signals:
    // The user wants to see the entry: the category tree's node (its key and full path, e.g.
    // "TOOLSHANDSPANNERS", "All Categories\Tools\Hand\Spanners") and the entry's rowid in its table.
    void openEntryRequested(const QString &nodeKey, const QString &treePath, qint64 rowid);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void enableAll(bool enabled);
    void addRow(const LowStockRow &row);
    void showCount();

    AppContext &m_ctx;
    QString m_printFolder;
    QVector<LowStockRow> m_rows;
    QString m_lastWritten;
    bool m_shownOnce = false;

    QLabel *Label1;
    QTreeWidget *LV;
    QProgressBar *PrgWalk;
    QLabel *LblCount;
    QPushButton *CmdRefresh;
    QPushButton *CmdOpen;
    QPushButton *CmdPrint;
    QPushButton *CmdPdf;
    QPushButton *CmdClose;
};

} // namespace kvl
