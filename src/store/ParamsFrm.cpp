/*
 * Builds the modal dialog where the user lists the fields of a new category before its table is
 * made. Add checks the typed name, capitalizes it and refuses one already in the list or among the
 * default fields, whatever its letter case. OK makes the pictures folder, opens the schema editor
 * if it is closed, creates the table with the listed fields, saves and opens the category. If any
 * of these steps throws, the dialog stays open. Cancel, Esc and closing the window go through
 * reject(), which drops a table that was already made, removes the new node from the tree and
 * saves again.
 */
#include "ParamsFrm.h"

#include "CategoryCommands.h"
#include "CategoryEdits.h"
#include "CategoryLayout.h"
#include "DBCreate.h"
#include "common/AppContext.h"
#include "common/BoxChecks.h"
#include "common/Services.h"
#include "common/Twips.h"
#include "tree/CategoryTree.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace kvl {

namespace {

// The dialog's fixed width; the explanation's height and the dialog's height are both worked out
// from it.
const int formWidth = px(7800);

} // namespace

// node is dereferenced here, so it must not be null. tn keeps the node's text as it was at
// construction, and that text names the table.
ParamsFrm::ParamsFrm(CategoryCommands &commands, QTreeWidgetItem *node, const QString &mainFolder, QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint),
      m_commands(commands), m_node(node), tn(node->text(0)), MPath(mainFolder)
{
    setObjectName(QStringLiteral("ParamsFrm"));
    setWindowTitle(QStringLiteral("Details"));
    setModal(true);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setTextFormat(Qt::PlainText);
    Label1->setText(QStringLiteral(
        "You have to first make the list of the fields to be added. Enter the field that you want to add in the "
        "'Field Name' box & then press the 'Add' button. Once you are sure that you want to add the fields that are "
        "in the list, press 'OK' or simply press Enter. The operation will not complete if you press the 'Cancel' "
        "button or don't press the 'OK' button.nter the names of the fields that you want to save in this module."));
    Label1->setWordWrap(true);
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);

    Label3 = new QLabel(QStringLiteral("Field Name : "), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    // A field name longer than 15 characters cannot be typed.
    Text1->setMaxLength(15);
    QFont big = Text1->font();
    big.setBold(true);
    big.setPointSize(12);
    Text1->setFont(big);
    QPalette blue = Text1->palette();
    blue.setColor(QPalette::Text, QColor(0, 0, 255));
    Text1->setPalette(blue);
    Label3->setBuddy(Text1);

    CmdAdd = new QPushButton(QStringLiteral("&Add"), this);
    CmdAdd->setObjectName(QStringLiteral("CmdAdd"));
    CmdRemove = new QPushButton(QStringLiteral("Remove"), this);
    CmdRemove->setObjectName(QStringLiteral("CmdRemove"));

    Frame1 = new QGroupBox(QStringLiteral("Field List"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    List1 = new QListWidget(Frame1);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setSelectionMode(QAbstractItemView::SingleSelection);
    List1->setFixedHeight(px(2400));
    auto *frameLayout = new QVBoxLayout(Frame1);
    frameLayout->addWidget(List1);

    CmdOK = new QPushButton(QStringLiteral("OK"), this);
    CmdOK->setObjectName(QStringLiteral("CmdOK"));
    CmdOK->setDefault(true);
    CmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    CmdCancel->setObjectName(QStringLiteral("CmdCancel"));

    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(Label3);
    nameRow->addWidget(Text1, 1);
    nameRow->addWidget(CmdAdd);
    nameRow->addWidget(CmdRemove);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CmdOK);
    buttons->addWidget(CmdCancel);

    auto *form = new QVBoxLayout(this);
    form->addWidget(Label1);
    form->addSpacing(px(120));
    form->addLayout(nameRow);
    form->addWidget(Frame1);
    form->addLayout(buttons);

    // The explanation wraps inside the form's width; the form keeps the size it needs for it.
    const QMargins margins = form->contentsMargins();
    // The label's height at the inner width, after the layout's left and right margins, keeps all
    // of the wrapped explanation visible.
    Label1->setMinimumHeight(Label1->heightForWidth(formWidth - margins.left() - margins.right()));
    setFixedWidth(formWidth);
    // heightForWidth gives a value of 0 or less when the layout has no height for a width;
    // sizeHint's height is used then.
    setFixedHeight(heightForWidth(formWidth) > 0 ? heightForWidth(formWidth) : sizeHint().height());

    connect(CmdAdd, &QPushButton::clicked, this, &ParamsFrm::CmdAdd_Click);
    connect(CmdRemove, &QPushButton::clicked, this, &ParamsFrm::CmdRemove_Click);
    connect(CmdOK, &QPushButton::clicked, this, &ParamsFrm::CmdOK_Click);
    connect(CmdCancel, &QPushButton::clicked, this, &ParamsFrm::CmdCancel_Click);
}

QStringList ParamsFrm::userFields() const
{
    QStringList fields;
    for (int i = 0; i < List1->count(); ++i)
        fields << List1->item(i)->text();
    return fields;
}

QString ParamsFrm::databaseFile() const
{
    // The database belongs to the node's parent category; its tree path is turned into a folder
    // path on disk.
    return categoryDatabaseFile(m_commands.context().paths().fromTreePath(CategoryTree::fullPath(m_node->parent())));
}

void ParamsFrm::CmdAdd_Click()
{
    Services &services = m_commands.context().services();
    if (isInvalidEntry(Text1, RefusedChars::FieldName, true, services))
        return;
    const QString name = capitalizeFirst(Text1->text());
    // The engine takes names that differ only in letter case for the same column, and the
    // default fields are part of every table: neither may come into the list a second time.
    const QStringList taken = userFields() + defaultFields();
    if (taken.contains(name, Qt::CaseInsensitive)) {
        services.message(QStringLiteral("This field name is already there."), QStringLiteral("Field available"),
                         MsgIcon::Exclamation);
        return;
    }
    List1->addItem(name);
}

void ParamsFrm::CmdRemove_Click()
{
    const QList<QListWidgetItem *> selected = List1->selectedItems();
    if (selected.isEmpty()) {
        m_commands.context().services().message(QStringLiteral("No field name selected."),
                                                QStringLiteral("Invalid Selection"), MsgIcon::Exclamation);
        return;
    }
    // Only one item can be selected, so the first is the one to remove. takeItem hands the item
    // over and it is deleted here.
    delete List1->takeItem(List1->row(selected.first()));
    List1->clearSelection();
}

void ParamsFrm::CmdOK_Click()
{
    const bool done = m_commands.reportFailure([this] {
        // m_tableMade stops a second OK, after a failed save or open, from creating the same table
        // again.
        if (!m_tableMade) {
            makePrivateFolder(MPath + QStringLiteral("/Pictures"));
            DBCreate &dbc = m_commands.dbc();
            if (!dbc.isOpen())
                dbc.startEditing(databaseFile()); // a failed try released it
            createCategoryTable(dbc, tn, userFields());
            m_tableMade = true;
        }
        m_commands.performSave();
        // Throws KvlError when the category cannot be opened; the field list then stays open.
        m_commands.view().openMainData(m_node);
    });
    // If reportFailure gives false, the dialog stays open and OK can be pressed again.
    if (!done)
        return;
    accept();
}

void ParamsFrm::CmdCancel_Click()
{
    reject();
}

void ParamsFrm::reject()
{
    DBCreate &dbc = m_commands.dbc();
    // The editor is released first, so the table can be dropped through a fresh startEditing.
    dbc.discard();
    if (m_tableMade) {
        // The table was made but the category list could not be written: take the table away
        // again with the category.
        const QString file = databaseFile();
        // A failure to drop the table is reported but does not stop the node from being removed.
        m_commands.reportFailure([&] {
            dbc.startEditing(file);
            dbc.deleteTable(tn);
            dbc.update();
        });
    }
    // m_node is set to null after deletion, so a second reject does not delete the node again.
    if (m_node) {
        QTreeWidgetItem *parent = m_node->parent();
        delete m_node;
        m_node = nullptr;
        // The parent category becomes current in place of the deleted node.
        m_commands.tree().setCurrentItem(parent);
    }
    // Saves the category list without the removed node.
    m_commands.reportFailure([this] { m_commands.performSave(); });
    QDialog::reject();
}

} // namespace kvl
