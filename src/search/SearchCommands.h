#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace kvl {

class AppContext;
class FrmLowStock;
class RecordView;

// The main window's Total command, the search across all categories that Qry Settings opens,
// and the entry form's Verify. The current category comes from the context (`current`), the
// message boxes and the error report from its services.
class SearchCommands : public QObject
{
    Q_OBJECT

public:
    // The record view tells which category is selected and open, and shows the entries asked
    // for; the window parents and centres the dialogs.
    SearchCommands(AppContext &context, RecordView &view, QWidget *window = nullptr);

    // Verify of the entry form: searches the entry's own database (the open category's, every
    // table of it) for entries whose `field` equals `value`. Says "No entries found." (title
    // "No Match Found") when there is none; otherwise "N entries found." (title "Found") and
    // then shows the Search screen with the rows, modally. Returns the number found. A database
    // that cannot be read is named to the user.
    int verify(const QString &field, const QString &value, QWidget *over = nullptr);

    // The Low Stock window while it is open.
    FrmLowStock *lowStock() const;
    // Where the Low Stock window writes its printed lists; defaultPrintFolder() unless set.
    void setPrintFolder(const QString &folder);

public slots:
    // CmdTotal: with the root selected, "Please select a category to calculate total.";
    // otherwise the "Total Stock Amount" dialog, modally, with the scopes the selection allows.
    void onTotal();
    // The "All Categories" choice of Qry Settings: the Search screen, modally.
    void onSearchAllCategories();
    // Low Stock: the window of the entries outside their stock limits, beside the main window
    // (not modal); a second call brings the open one to the front.
    void onLowStock();

private:
    QWidget *parentFor(QWidget *over) const;

    AppContext &m_ctx;
    RecordView &m_view;
    QPointer<QWidget> m_window;
    QPointer<FrmLowStock> m_lowStock;
    QString m_printFolder;
};

} // namespace kvl
