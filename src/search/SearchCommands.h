#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace kvl {

class AppContext;
class FrmLowStock;

// What the search and total commands ask of the main window. An empty one is skipped.
struct SearchViewHooks
{
    std::function<int()> selectedLevel; // level of TV1's selected node: 0 root (or none), 1 main, 2 sub, 3 third
    std::function<void()> displayAll;   // show the whole open table again after a search that hid fields
    std::function<bool()> categoryOpen; // a third-level category's table is open in the record view
};

// The main window's Total command, the search across all categories that Qry Settings opens,
// and the entry form's Verify. The current category comes from the context (`current`), the
// message boxes and the error report from its services.
class SearchCommands : public QObject
{
    Q_OBJECT

public:
    // The window parents and centres the dialogs.
    SearchCommands(AppContext &context, SearchViewHooks hooks, QWidget *window = nullptr);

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
    // The "All Categories" choice of Qry Settings: the Search screen, modally. closeDB is false
    // while it is open and true again when it closes.
    void onSearchAllCategories();
    // Low Stock: the window of the entries outside their stock limits, beside the main window
    // (not modal); a second call brings the open one to the front.
    void onLowStock();

signals:
    // The Low Stock window asks to show an entry: select the node of the category tree with
    // that key (its full path given too) and move to the entry with that rowid.
    void openEntryRequested(const QString &nodeKey, const QString &treePath, qint64 rowid);

private:
    QWidget *parentFor(QWidget *over) const;

    AppContext &m_ctx;
    SearchViewHooks m_hooks;
    QPointer<QWidget> m_window;
    QPointer<FrmLowStock> m_lowStock;
    QString m_printFolder;
};

} // namespace kvl
