/*
 * Builds the Delete Field or Rename Field dialog from the current category's user fields, lays it
 * out in twips and, on OK, deletes the ticked fields or renames the chosen one. The constructor
 * makes hidden templates and the fixed controls. layOut then adds one check box or option button
 * per user field below the template and moves the buttons and the rename row under the list.
 * Toggles keep m_checked as a running count, and option clicks set m_chosen; CmdOK_Click reads
 * both. The change runs between closeView and reopenView, and errors leave the dialog open.
 */
#include "FrmDelCol.h"

#include "common/AppContext.h"
#include "common/KvlError.h"
#include "common/Services.h"
#include "common/Twips.h"
#include "common/BoxChecks.h"
#include "common/WindowLook.h"
#include "store/CategoryLayout.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace kvl {

namespace {

// okLeft equals templateLeft, so the OK button lines up with the left edge of the field list.
constexpr int formWidth = 4575;
constexpr int buttonWidth = 1215, buttonHeight = 375;
constexpr int okLeft = 480, cancelLeft = 2880;
constexpr int newNameHeight = 315;

} // namespace

FrmDelCol::FrmDelCol(AppContext &context, const QString &task, FieldView &view, QWidget *parent)
    : QDialog(parent, fixedToolWindow), OTask(task), m_ctx(context), m_view(view)
{
    setObjectName(QStringLiteral("FrmDelCol"));
    setModal(true);

    // Never shown; layOut starts from its rectangle at top 0 and moves each new box down from
    // there, and holding index 0 makes box i belong to user field i.
    auto *chkTemplate = new QCheckBox(this);
    chkTemplate->setObjectName(QStringLiteral("ChkFlds_0"));
    setTwipsGeometry(chkTemplate, QRect(templateLeft, 0, templateWidth, templateHeight));
    chkTemplate->hide();
    ChkFlds << chkTemplate;

    auto *optTemplate = new QRadioButton(this);
    optTemplate->setObjectName(QStringLiteral("OptFlds_0"));
    setTwipsGeometry(optTemplate, QRect(templateLeft, 0, templateWidth, templateHeight));
    optTemplate->hide();
    OptFlds << optTemplate;

    LblWarning = new QLabel(
        QStringLiteral("You don't have any other field than the defaults.You cannot delete the defaults."), this);
    LblWarning->setObjectName(QStringLiteral("LblWarning"));
    QFont warningFont = LblWarning->font();
    warningFont.setPointSize(12);
    warningFont.setBold(true);
    LblWarning->setFont(warningFont);
    LblWarning->setWordWrap(true);
    LblWarning->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTwipsGeometry(LblWarning, QRect(templateLeft, 240, templateWidth, 1335));
    LblWarning->hide();

    Label1 = new QLabel(QStringLiteral("New Name :"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setTwipsGeometry(Label1, QRect(templateLeft, 0, 1215, newNameHeight));
    Label1->hide();

    TxtNewName = new QLineEdit(this);
    TxtNewName->setObjectName(QStringLiteral("TxtNewName"));
    TxtNewName->setMaxLength(15);
    setTwipsGeometry(TxtNewName, QRect(1695, 0, 2400, newNameHeight));
    TxtNewName->hide();

    CmdOK = new QPushButton(QStringLiteral("OK"), this);
    CmdOK->setObjectName(QStringLiteral("CmdOK"));
    CmdOK->setDefault(true);
    setTwipsGeometry(CmdOK, QRect(okLeft, 1815, buttonWidth, buttonHeight));
    connect(CmdOK, &QPushButton::clicked, this, &FrmDelCol::CmdOK_Click);

    CmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    CmdCancel->setObjectName(QStringLiteral("CmdCancel"));
    CmdCancel->setAutoDefault(false);
    setTwipsGeometry(CmdCancel, QRect(cancelLeft, 1815, buttonWidth, buttonHeight));
    connect(CmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    layOut();
}

FrmDelCol::~FrmDelCol() = default;

void FrmDelCol::layOut()
{
    // Recomputed from the current field list; m_checked restarts at 0 because the new boxes start
    // unticked.
    m_userFields = userFields(m_ctx.current.fieldNames);
    m_checked = 0;
    if (m_userFields.isEmpty()) {
        setWindowTitle(QStringLiteral("No Fields Available"));
        LblWarning->show();
        CmdOK->hide();
        // With no user fields only the warning and Cancel remain; bottom() + 1 is Cancel's lower
        // edge, so the height is 1815 + 375 + 400 = 2590 twips.
        m_formHeight = twipsGeometry(CmdCancel).bottom() + 1 + 400;
        setFixedSize(px(formWidth), px(m_formHeight));
        return;
    }

    const bool deleting = isDeleteMode();
    setWindowTitle(deleting ? QStringLiteral("Delete Field") : QStringLiteral("Rename Field"));
    QRect place = twipsGeometry(ChkFlds.first());
    for (int i = 1; i <= m_userFields.size(); ++i) {
        const QString &field = m_userFields.at(i - 1);
        // Each box sits one box height plus boxSpacing below the last: from the template at 0 with
        // height 255, the first box goes to 325 and the second to 650.
        place.moveTop(place.top() + place.height() + boxSpacing);
        QAbstractButton *box;
        if (deleting) {
            auto *check = new QCheckBox(field, this);
            check->setObjectName(QStringLiteral("ChkFlds_%1").arg(i));
            // The count rises and falls with each toggle, so unticking undoes a tick; CmdOK_Click
            // reads it to refuse an empty choice without scanning the boxes.
            connect(check, &QCheckBox::toggled, this, [this](bool on) { m_checked += on ? 1 : -1; });
            ChkFlds << check;
            box = check;
        } else {
            auto *option = new QRadioButton(field, this);
            option->setObjectName(QStringLiteral("OptFlds_%1").arg(i));
            // The field name is captured by value, so m_chosen holds the text of the last option
            // clicked; it stays empty until one is clicked.
            connect(option, &QRadioButton::clicked, this, [this, field] { m_chosen = field; });
            OptFlds << option;
            box = option;
        }
        setTwipsGeometry(box, place);
        box->show();
    }

    // OK and Cancel go 200 twips under the last box: with two fields, 650 + 255 + 200 = 1105.
    const int okTop = place.top() + place.height() + 200;
    setTwipsGeometry(CmdOK, QRect(okLeft, okTop, buttonWidth, buttonHeight));
    setTwipsGeometry(CmdCancel, QRect(cancelLeft, okTop, buttonWidth, buttonHeight));
    if (deleting) {
        m_formHeight = okTop + buttonHeight + 400;
    } else {
        // In rename mode the new-name row sits 600 twips below the buttons' top, under the
        // buttons.
        const int nameTop = okTop + 600;
        setTwipsGeometry(Label1, QRect(templateLeft, nameTop, 1215, newNameHeight));
        setTwipsGeometry(TxtNewName, QRect(1695, nameTop, 2400, newNameHeight));
        Label1->show();
        TxtNewName->show();
        // With two fields: nameTop 1705, so the form is 1705 + 315 + 500 = 2520 twips high.
        m_formHeight = nameTop + newNameHeight + 500;
    }
    setFixedSize(px(formWidth), px(m_formHeight));
}

void FrmDelCol::CmdOK_Click()
{
    Services &services = m_ctx.services();
    const bool deleting = isDeleteMode();
    QStringList ticked;
    const QString newName = TxtNewName->text();
    if (deleting) {
        // Zero or below means no box is ticked.
        if (m_checked <= 0) {
            services.message(QStringLiteral("Atleast one field name should be checked."),
                             QStringLiteral("No Field name Selected"), MsgIcon::Exclamation, MsgButtons::Ok);
            return;
        }
        // Starts at 1 to skip the hidden template; the names are taken from the box texts, in list
        // order.
        for (int i = 1; i < ChkFlds.size(); ++i) {
            if (ChkFlds.at(i)->isChecked())
                ticked << ChkFlds.at(i)->text();
        }
    } else {
        // Characters are checked before the choice and before duplicates, so a refused name is
        // reported even when no field is chosen yet.
        if (isInvalidEntry(TxtNewName, RefusedChars::ColumnRename, true, services))
            return;
        if (m_chosen.isEmpty()) {
            services.message(QStringLiteral("Please select atleast one field to rename."),
                             QStringLiteral("Select Field"), MsgIcon::Exclamation, MsgButtons::Ok);
            return;
        }
        // The new name is passed as typed; fieldExists tries capitalizeFirst of it and its upper
        // case.
        if (fieldExists(m_ctx.current.fieldNames, newName)) {
            services.message(QStringLiteral("This Field already exists."), QStringLiteral("Field Exists"),
                             MsgIcon::Exclamation, MsgButtons::Ok);
            TxtNewName->setFocus();
            return;
        }
    }

    try {
        // The record view lets go of the file before the table changes, and is reopened only after
        // the change returns.
        m_view.closeView();
        const QString file = categoryDatabaseFile(m_ctx.current.categoryDbPath);
        if (deleting)
            deleteFields(file, m_ctx.current.categoryTable, ticked);
        else
            renameField(file, m_ctx.current.categoryTable, m_chosen, newName);
        m_view.reopenView();
    } catch (const KvlError &e) {
        services.errorReport(e);
        return;
    } catch (const std::exception &e) {
        services.errorReport(KvlError(KvlError::Unexpected, QString::fromLocal8Bit(e.what())));
        return;
    }
    accept();
}

} // namespace kvl
