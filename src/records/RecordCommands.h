#pragma once

#include "common/EntryFormHolder.h"
#include "records/NewEntry.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace kvl {

class AppContext;
class DataControl;
class RecordView;

// The record commands of the main window: Add (button and menu item differ), Edit and Delete,
// working on the current record of the record view. The commands own the entry form while it is
// open. Every failure goes to the error report.
//
// The main window follows what the commands tell through their signals.
class RecordCommands : public QObject, public EntryFormHolder
{
    Q_OBJECT

public:
    RecordCommands(AppContext &context, RecordView &view, QWidget *mainWindow);
    ~RecordCommands() override;

    void onAdd();     // CmdAdd: the whole table first when fields are hidden, then the menu item's steps
    void onAddMenu(); // mnuAdd (F1): the entry form in add mode; the control pad goes off
    void onEdit();    // CmdEdit and mnuEdit (F2): the entry form in edit mode on the current record
    void onDelete();  // CmdDelete and mnuDelete (F3): deletes the current record, and its picture on request

    // The open entry form, or nullptr. These commands are its one owner: whoever needs to know
    // whether it is open asks here.
    NewEntry *frmNewEntry() const;
    // True while the entry form is open; a save that closes the form leaves it set, so the next
    // category opened brings the form back in add mode.
    bool frmNE() const { return m_frmNE; }
    // Unloads an open entry form without the steps of its Close. The caller switches the control
    // pad as its own steps say.
    void unloadNewEntry();
    // Unloads the form when it is open or due (entryFormClosed follows); nothing otherwise.
    void closeEntryForm() override;
    // Who holds a code in the whole data folder, for the entry form's codes; asked for when a form
    // opens, so that the look-up is brought up to the files once per form.
    void setCodeHolderOf(std::function<CodeHolderOf()> forForm) { m_codeHolderOf = std::move(forForm); }
    // What the entry form's History button opens.
    void setHistoryOpener(NewEntry::HistoryOpener open) { m_historyOpener = std::move(open); }

signals:
    // The entry form opened in add mode: the commands that need the table go off while the grid
    // stays in view.
    void entryFormOpened();
    // The user closed the entry form (not a save, which leaves it due again), or a command had it
    // closed.
    void entryFormClosed();
    // An entry was saved through the form: the grid and the entry's picture are due afresh.
    void entrySaved();
    // The entry form saved a new entry with a picture.
    void pictureSet(const kvl::EntryPicture &picture);
    // Verify on the entry form: search the open category's database for the field's value.
    void verifyRequested(const QString &field, const QString &value, QWidget *form);

private:
    NewEntry *openForm(NewEntry::Mode mode, const PriceHistoryKey &opened = {});
    bool reportNoRecords();
    // Marks the tree's chosen node selected again.
    void reselectNode();
    void run(const std::function<void()> &command);

    AppContext &m_ctx;
    RecordView &m_view;
    DataControl &m_control;
    QWidget *m_mainWindow;
    QPointer<NewEntry> m_form;
    bool m_frmNE = false;
    std::function<CodeHolderOf()> m_codeHolderOf;
    NewEntry::HistoryOpener m_historyOpener;
};

} // namespace kvl
