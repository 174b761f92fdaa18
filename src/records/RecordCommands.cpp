#include "RecordCommands.h"

#include "common/AppContext.h"
#include "common/KvlError.h"
#include "common/Messages.h"
#include "common/Services.h"
#include "records/EntryStore.h"
#include "records/NewEntry.h"
#include "store/DataControl.h"
#include "store/Database.h"

namespace kvl {

RecordCommands::RecordCommands(AppContext &context, DataControl &Adodc1, QWidget *mainWindow)
    : QObject(mainWindow), m_ctx(context), m_control(Adodc1), m_mainWindow(mainWindow)
{}

RecordCommands::~RecordCommands()
{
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
    m_form = nullptr;
    m_frmNE = false;
}

NewEntry *RecordCommands::openForm(const QString &mode)
{
    // A form that is open already was built for another record or mode: it makes way for a new one.
    if (m_form)
        m_form->unload();
    auto *form = new NewEntry(m_ctx, m_control, mode, m_mainWindow);
    connect(form, &NewEntry::controlPadRequested, this, &RecordCommands::controlPadRequested);
    connect(form, &NewEntry::entrySaved, this, &RecordCommands::viewRefreshRequested);
    connect(form, &NewEntry::verifyRequested, this,
            [this, form](const QString &field, const QString &value) { emit verifyRequested(field, value, form); });
    // Closed by its own buttons or by the window system, the form is gone at once for the asking.
    connect(form, &NewEntry::closedByUser, this, [this, form] {
        if (m_form == form)
            m_frmNE = false;
    });
    m_form = form;
    return m_form;
}

bool RecordCommands::reportNoRecords()
{
    const RecordSet *rs = m_control.recordSet();
    if (rs->isOpen() && rs->recordCount() > 0)
        return false;
    showNoRecords(m_ctx.services());
    return true;
}

void RecordCommands::displayAllKeepingRecord()
{
    // Showing the whole table again reopens it at its first record; the record the user chose
    // in the search result stays the current one.
    // When that record cannot be found again the command stops, rather than act on another one.
    RecordSet *rs = m_control.recordSet();
    const bool chosen = rs->isOpen() && rs->recordCount() > 0 && !rs->isBOF() && !rs->isEOF();
    const qint64 rowid = chosen ? rs->rowid() : -1;
    emit displayAllRequested();
    if (!chosen || !rs->isOpen())
        return;
    const int row = rowid >= 0 ? rs->rowOf(rowid) : -1;
    if (row < 0)
        throw KvlError(dberr::RecordDeleted, QStringLiteral("The chosen entry cannot be found in the table again."));
    if (row != rs->currentRow())
        rs->moveTo(row);
}

void RecordCommands::onAddMenu()
{
    run([this] {
        openForm(NewEntry::ADD)->show();
        m_frmNE = true;
        emit controlPadRequested(false);
        emit gridShowRequested();
        emit treeFocusRequested();
    });
}

void RecordCommands::onAdd()
{
    run([this] {
        if (m_ctx.flags.fieldsHidden)
            emit displayAllRequested();
    });
    onAddMenu();
    run([this] { emit treeFocusRequested(); });
}

void RecordCommands::onEdit()
{
    run([this] {
        if (reportNoRecords())
            return;
        if (m_ctx.flags.fieldsHidden)
            displayAllKeepingRecord();
        const RecordSet *rs = m_control.recordSet();
        const QString part = rs->value(QStringLiteral("Particulars")).toString();
        const QString date = rs->value(QStringLiteral("Date")).toString();
        const QString brand = rs->value(QStringLiteral("Brand")).toString();
        const QString bin = rs->value(QStringLiteral("Bin")).toString();
        const QString price = rs->value(QStringLiteral("Price")).toString();

        NewEntry *form = openForm(NewEntry::EDIT);
        form->BkPart = form->nwPart = part;
        form->BkDate = form->nwDate = date;
        form->BkBrand = form->nwBrand = brand;
        form->BkBin = form->nwBin = bin;
        form->BkOPrice = form->nwOPrice = price;
        form->show();
        m_frmNE = true;
    });
}

void RecordCommands::onDelete()
{
    run([this] {
        if (m_ctx.flags.fieldsHidden)
            displayAllKeepingRecord();
        if (reportNoRecords())
            return;
        Services &services = m_ctx.services();
        if (services.message(
                QStringLiteral("Are you sure you want to delete this record.You won't be able to get it back."),
                QStringLiteral("Confirm Delete"), MsgIcon::Exclamation, MsgButtons::YesNo, 1) != MsgAnswer::Yes)
            return;
        RecordSet *rs = m_control.recordSet();
        const QString picture = rs->value(QStringLiteral("Picture")).toString();
        QString pictureFile;
        if (picture != QLatin1String("Not Set") &&
            services.message(
                QStringLiteral("This entry also has a picture associated with it.Do you want to delete the picture "
                               "also.Please not that if this picture is also associated with any other entry,then "
                               "that entry will not be able to access the picture.Do you still want to delete the "
                               "picture?"),
                QStringLiteral("Delete Picture"), MsgIcon::Exclamation, MsgButtons::YesNo, 1) == MsgAnswer::Yes) {
            pictureFile = findPictureFile(m_ctx.current.picturesPath, picture);
        }
        // The record goes first: a picture that cannot be deleted must not leave a record
        // pointing at a file that has gone.
        rs->deleteCurrent();
        emit nodeReselectRequested();
        if (!pictureFile.isEmpty())
            deletePictureFile(pictureFile);
    });
}

} // namespace kvl
