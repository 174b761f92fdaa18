/*
 * Runs the main window's Add, Edit and Delete commands on the data control's current record and
 * owns the entry form they open. Each command body goes through run, which hands it to the
 * application's command runner with its services. openForm builds a fresh NewEntry, wires its
 * signals to this object's own and keeps it in a guarded pointer. m_frmNE is a separate flag that
 * the main window reads; closeEntryForm, unloadNewEntry or the user's close clears it.
 */
#include "RecordCommands.h"

#include "common/AppContext.h"
#include "common/KvlError.h"
#include "common/Messages.h"
#include "common/Services.h"
#include "records/EntryStore.h"
#include "records/NewEntry.h"
#include "store/DataControl.h"
#include "store/Database.h"
#include "tree/CategoryTree.h"
#include "view/RecordView.h"

namespace kvl {

RecordCommands::RecordCommands(AppContext &context, RecordView &view, QWidget *mainWindow)
    : QObject(mainWindow), m_ctx(context), m_view(view), m_control(*view.Adodc1), m_mainWindow(mainWindow)
{}

RecordCommands::~RecordCommands()
{
    // The guarded pointer turns null once the form is deleted elsewhere, so only a live form is
    // deleted here.
    if (m_form)
        delete m_form.data();
}

void RecordCommands::run(const std::function<void()> &command)
{
    kvl::runCommand(m_ctx.services(), command);
}

NewEntry *RecordCommands::frmNewEntry() const
{
    return m_form;
}

void RecordCommands::unloadNewEntry()
{
    if (m_form)
        m_form->unload();
    // Both are cleared even when no form was open, so the pointer and the flag agree after this
    // call.
    m_form = nullptr;
    m_frmNE = false;
}

NewEntry *RecordCommands::openForm(NewEntry::Mode mode, const PriceHistoryKey &opened)
{
    // A form that is open already was built for another record or mode: it makes way for a new one.
    if (m_form)
        m_form->unload();
    auto *form = new NewEntry(m_ctx, m_control, mode, opened, m_mainWindow);
    // Both callbacks are handed over when the form is built, so setting them later reaches only
    // forms opened afterwards.
    form->setCodeHolderOf(m_codeHolderOf);
    form->setHistoryOpener(m_historyOpener);
    connect(form, &NewEntry::entrySaved, this, [this] {
        reselectNode();
        emit entrySaved();
    });
    connect(form, &NewEntry::pictureSet, this, &RecordCommands::pictureSet);
    connect(form, &NewEntry::verifyRequested, this,
            [this, form](const QString &field, const QString &value) { emit verifyRequested(field, value, form); });
    // Closed by its own buttons or by the window system, the form is gone at once for the asking.
    connect(form, &NewEntry::closedByUser, this, [this, form] {
        // A close from a form that has already been replaced leaves the newer form's flag alone;
        // the signal is still passed on.
        if (m_form == form)
            m_frmNE = false;
        emit entryFormClosed();
    });
    m_form = form;
    return m_form;
}

bool RecordCommands::reportNoRecords()
{
    const RecordSet *rs = m_control.recordSet();
    // Returns true, after showing the message, when the record set is closed or has no rows; the
    // callers stop there.
    if (rs->isOpen() && !rs->isEmpty())
        return false;
    showNoRecords(m_ctx.services());
    return true;
}

void RecordCommands::onAddMenu()
{
    run([this] {
        openForm(NewEntry::Mode::Add)->show();
        // The flag is set after show, so an exception while building or showing the form leaves it
        // false.
        m_frmNE = true;
        emit entryFormOpened();
        m_view.tree().setFocus();
    });
}

void RecordCommands::reselectNode()
{
    if (QTreeWidgetItem *node = m_view.tree().currentItem())
        node->setSelected(true);
}

void RecordCommands::onAdd()
{
    // This step has its own run, so a failure showing the fields is reported and the form still
    // opens.
    run([this] { m_view.showAllFields(); });
    onAddMenu();
    m_view.tree().setFocus();
}

void RecordCommands::onEdit()
{
    run([this] {
        if (reportNoRecords())
            return;
        m_view.showAllFields();
        // The key is read from the current record before the form opens, giving the form the entry
        // as it stood.
        const PriceHistoryKey opened = entryKeyValues(*m_control.recordSet());
        openForm(NewEntry::Mode::Edit, opened)->show();
        m_frmNE = true;
    });
}

void RecordCommands::onDelete()
{
    run([this] {
        m_view.showAllFields();
        if (reportNoRecords())
            return;
        Services &services = m_ctx.services();
        if (services.message(
                QStringLiteral("Are you sure you want to delete this record.You won't be able to get it back."),
                QStringLiteral("Confirm Delete"), MsgIcon::Exclamation, MsgButtons::YesNo, 1) != MsgAnswer::Yes)
            return;
        RecordSet *rs = m_control.recordSet();
        // Any value other than "Not Set" counts as a linked picture, and only then is the second
        // question asked.
        const QString picture = rs->value(QStringLiteral("Picture")).toString();
        QString pictureFile;
        if (picture != QLatin1String("Not Set") &&
            services.message(
                QStringLiteral("This entry also has a picture associated with it.Do you want to delete the picture "
                               "also.Please not that if this picture is also associated with any other entry,then "
                               "that entry will not be able to access the picture.Do you still want to delete the "
                               "picture?"),
                QStringLiteral("Delete Picture"), MsgIcon::Exclamation, MsgButtons::YesNo, 1) == MsgAnswer::Yes) {
            // The file is looked up while the record's picture name is still at hand; its deletion
            // waits until the record is gone.
            pictureFile = findPictureFile(m_ctx.current.picturesPath, picture);
        }
        // The record goes first: a picture that cannot be deleted must not leave a record
        // pointing at a file that has gone.
        deleteCurrentEntry(m_control);
        reselectNode();
        if (!pictureFile.isEmpty())
            deletePictureFile(pictureFile);
    });
}

void RecordCommands::closeEntryForm()
{
    // Does nothing and emits nothing unless the flag says the form is open or due.
    if (!m_frmNE)
        return;
    unloadNewEntry();
    emit entryFormClosed();
}

} // namespace kvl
