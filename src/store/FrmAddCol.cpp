/*
 * Builds the Add Fields dialog at fixed twip positions and, on OK, adds the typed name as a new
 * column of the current category table. The name is checked against the current field list and
 * then for refused characters. The record view is then closed, the column is added, and the view
 * is reopened. Errors are reported through Services and leave the dialog open.
 */
#include "FrmAddCol.h"

#include "CategoryLayout.h"
#include "common/AppContext.h"
#include "common/KvlError.h"
#include "common/Services.h"
#include "common/Twips.h"
#include "common/BoxChecks.h"
#include "common/WindowLook.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kvl {

FrmAddCol::FrmAddCol(AppContext &context, FieldView &view, QWidget *parent)
    : QDialog(parent, fixedToolWindow), m_ctx(context), m_view(view)
{
    setObjectName(QStringLiteral("FrmAddCol"));
    setWindowTitle(QStringLiteral("Add Fields"));
    setModal(true);

    Label1 = new QLabel(QStringLiteral("Field Name : "), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(twipsRect(240, 285, 1215, 255));

    TxtName = new QLineEdit(this);
    TxtName->setObjectName(QStringLiteral("TxtName"));
    // At most 15 characters, the same limit as the rename boxes.
    TxtName->setMaxLength(15);
    TxtName->setGeometry(twipsRect(1455, 240, 2535, 345));

    CmdOK = new QPushButton(QStringLiteral("OK"), this);
    CmdOK->setObjectName(QStringLiteral("CmdOK"));
    CmdOK->setDefault(true);
    CmdOK->setGeometry(twipsRect(1455, 840, 1215, 375));
    connect(CmdOK, &QPushButton::clicked, this, &FrmAddCol::CmdOK_Click);

    CmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    CmdCancel->setObjectName(QStringLiteral("CmdCancel"));
    CmdCancel->setAutoDefault(false);
    CmdCancel->setGeometry(twipsRect(2775, 840, 1215, 375));
    connect(CmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    setFixedSize(px(4230), px(1455));
    TxtName->setFocus();
}

void FrmAddCol::CmdOK_Click()
{
    const QString typed = TxtName->text();
    // The duplicate test runs before the character check, so a name that already exists gets the
    // Field Exists message even when it also holds refused characters.
    if (fieldExists(m_ctx.current.fieldNames, typed)) {
        m_ctx.services().message(QStringLiteral("This Field already exists."), QStringLiteral("Field Exists"),
                                 MsgIcon::Exclamation, MsgButtons::Ok);
        return;
    }
    if (isInvalidEntry(TxtName, RefusedChars::FieldName, true, m_ctx.services()))
        return;
    try {
        // The record view lets go of the database file before addField changes the table.
        m_view.closeView();
        addField(categoryDatabaseFile(m_ctx.current.categoryDbPath), m_ctx.current.categoryTable,
                 capitalizeFirst(typed));
        m_view.reopenView();
    } catch (const KvlError &e) {
        m_ctx.services().errorReport(e);
        return;
    } catch (const std::exception &e) {
        // Any other standard exception is wrapped as an Unexpected KvlError so it reaches the same
        // error report.
        m_ctx.services().errorReport(KvlError(KvlError::Unexpected, QString::fromLocal8Bit(e.what())));
        return;
    }
    accept();
}

} // namespace kvl
