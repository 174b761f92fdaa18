#pragma once

#include "records/EntryStore.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTableView;

namespace kvl {

class AppContext;
class DataControl;
class EntryHistoryModel;

// The History window of one entry: its Particulars and category above the table of its stock
// movements, newest first (When, Kind, Before, Change, After, Price, Value, Note), the changes the
// journal did not see in red. Undo takes the chosen movement back after asking; Close closes.
// It reads the history when it is made and again after each undo.
class FrmHistory : public QDialog
{
    Q_OBJECT

public:
    // Reads the history of the entry; throws KvlError when it cannot be read.
    FrmHistory(AppContext &context, DataControl &control, const EntryLocation &entry, QWidget *parent = nullptr);
    ~FrmHistory() override;

    // Shows the history of an entry modally; a failure goes to the error report. True when a
    // movement was undone in it, so the entry's Quantity changed.
    static bool showFor(AppContext &context, DataControl &control, const EntryLocation &entry, QWidget *parent);

    // Asks, then takes the chosen movement back; a refusal is said in a message box.
    void onUndo();
    // Reads the history again and shows it.
    void reload();

    // A movement was undone while the window was open.
    bool changed() const { return m_changed; }
    const EntryHistoryModel &model() const { return *m_model; }

private:
    void showHeading(const QString &particulars, const QString &quantity);
    void chooseRow(int row);
    void enableUndo();
    int chosenRow() const;

    AppContext &m_ctx;
    DataControl &m_control;
    EntryLocation m_entry;
    bool m_changed = false;
    EntryHistoryModel *m_model;

    QLabel *lblEntry;
    QLabel *lblCategory;
    QTableView *tblHistory;
    QPushButton *cmdUndo;
    QPushButton *cmdClose;
};

} // namespace kvl
