/*
 * Name checks shared by the dialogs that add or rename a category, and the builder for their
 * common label, box and buttons layout. Callers run checkCategoryName first for the characters,
 * then checkSiblingName among the parent's children. Each check tells the user itself on refusal,
 * so callers only stop on false.
 */
#include "CategoryNames.h"

#include "common/BoxChecks.h"
#include "common/Services.h"
#include "common/Validation.h"

#include "common/Twips.h"

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidgetItem>

namespace kvl {

bool checkCategoryName(QLineEdit *box, Services &services)
{
    return !isInvalidCategoryName(box, services);
}

bool checkSiblingName(const QTreeWidgetItem *parent, const QString &name, const QTreeWidgetItem *except, QLineEdit *box,
                      Services &services)
{
    for (int i = 0; i < parent->childCount(); ++i) {
        const QTreeWidgetItem *sibling = parent->child(i);
        // The node being renamed is skipped, so changing only the letter case of its own name
        // passes. Naming a node "Tools" beside a different sibling "TOOLS" is refused.
        if (sibling != except && sibling->text(0).compare(name, Qt::CaseInsensitive) == 0) {
            services.message(QStringLiteral("This category already exists.Please choose a different name."),
                             QStringLiteral("Category Exists"), MsgIcon::Critical);
            box->clear();
            box->setFocus();
            return false;
        }
    }
    return true;
}

void showCategoryKeyInUse(Services &services)
{
    services.message(QStringLiteral("This category already exists."), QStringLiteral("Category Exists"),
                     MsgIcon::Exclamation);
}

NameDialogControls makeNameDialog(QDialog *dialog, const QString &caption, const QString &boxName, int boxWidthTwips)
{
    NameDialogControls c;
    c.label = new QLabel(caption, dialog);
    c.label->setObjectName(QStringLiteral("Label1"));
    c.box = new QLineEdit(dialog);
    c.box->setObjectName(boxName);
    // The width is given in twips and turned into pixels by px.
    c.box->setMinimumWidth(px(boxWidthTwips));
    c.label->setBuddy(c.box);
    c.ok = new QPushButton(QStringLiteral("OK"), dialog);
    c.ok->setObjectName(QStringLiteral("CmdOK"));
    c.ok->setDefault(true);
    c.cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    c.cancel->setObjectName(QStringLiteral("CmdCancel"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(c.ok);
    buttons->addWidget(c.cancel);

    auto *grid = new QGridLayout(dialog);
    grid->addWidget(c.label, 0, 0);
    grid->addWidget(c.box, 0, 1);
    grid->addLayout(buttons, 1, 0, 1, 2);
    // The fixed size constraint keeps the dialog at exactly the size its layout needs, so it
    // cannot be resized.
    grid->setSizeConstraint(QLayout::SetFixedSize);
    return c;
}

} // namespace kvl
