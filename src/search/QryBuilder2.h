#pragma once

#include "CategoryWalk.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTreeWidget;

namespace kvl {

class AppContext;

// "Search": finds, in every category database of the data folder, the entries whose value in one
// field equals a text, and lists them with their main and sub category. The record view is left
// alone.
class QryBuilder2 : public QDialog
{
    Q_OBJECT

public:
    explicit QryBuilder2(AppContext &context, QWidget *parent = nullptr);

    // Fills Combo1 with the searchable fields (the first selected) and gives LV its eight columns.
    void setUpControls();
    // Enables or disables every control together, with the hourglass while disabled.
    void enableAll(bool flag);

    // Search: checks the value, then searches all categories and ends with a message.
    void onSearch();
    // Searches the databases of one main category folder and adds their rows to LV.
    void searchAll(const QString &folderPath);
    // Searches one database and adds its rows to LV. A database that cannot be read is listed in
    // skipped().
    void searchEachDB(const QString &dbPath, const QString &mainCategory, const QString &fileName);
    // Appends one result row to LV.
    void AddToLV(const SearchRow &row);

    // For a search on one given field only (Verify): Combo1 offers just that field, selected,
    // and TxtVal holds the value.
    void setCriterion(const QString &field, const QString &value);

    // True while the chosen field is "Date".
    bool dateMode() const { return m_dateMode; }
    // The database files the last search left out.
    const QList<SkippedFile> &skipped() const { return m_skipped; }
    // How many entries the list shows.
    int foundCount() const;

private:
    void onFieldChosen();
    // Runs one walk and shows its rows in LV as each database is read.
    void runWalk(ValueSearch &search, const std::function<void()> &walk);

    AppContext &m_ctx;
    bool m_dateMode = false;
    QList<SkippedFile> m_skipped;

    QGroupBox *Frame1;
    QLabel *Label1;
    QComboBox *Combo1;
    QLabel *Label2;
    QLineEdit *TxtVal;
    QPushButton *CmdSearch;
    QGroupBox *Frame2;
    QTreeWidget *LV;
    QProgressBar *PrgSearch; // the databases searched so far while a search runs
    QPushButton *CmdClose;
};

} // namespace kvl
