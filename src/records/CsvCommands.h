#pragma once

#include "records/CsvExchange.h"

#include <QObject>
#include <QPointer>

class QWidget;

namespace kvl {

class AppContext;
class DataControl;
class RecordView;

// The CSV commands of the open category: Export writes the rows and fields the grid shows (a
// search result too) to a CSV file; Import adds the entries of a CSV file to the category's
// table, every value checked as the entry form checks it, all of them or none. Both show a
// progress dialog over the window given, with a Cancel button.
class CsvCommands : public QObject
{
    Q_OBJECT

public:
    CsvCommands(AppContext &context, RecordView &view, QWidget *window, QObject *parent = nullptr);

    // How an import finds who holds a code in the data folder: called once by each import
    // that gives a code, before its first code (so that what it looks in can be brought up to
    // date), it gives the look-up for that import's codes. Without it, a file that gives codes is refused.
    void setCodeHolderOf(std::function<CodeHolderOf()> forImport) { m_codeHolderOf = std::move(forImport); }

public slots:
    void onExportCsv();
    void onImportCsv();

signals:
    // Entries were added to the open category's table; the grid should read it again.
    void entriesAdded(qint64 count);

private:
    // Whether the grid shows a category's entries; says so when not. A search result counts
    // when searchResult is true (the control is unbound then, its query still open).
    bool categoryOpen(const QString &title, bool searchResult);

    AppContext &m_ctx;
    RecordView &m_view;
    DataControl &m_control;
    QPointer<QWidget> m_window;
    std::function<CodeHolderOf()> m_codeHolderOf;
};

} // namespace kvl
