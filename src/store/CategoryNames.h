#pragma once

#include "common/WindowLook.h"

#include <QString>
#include <Qt>

class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidgetItem;

namespace kvl {

class Services;

// The checks a category name passes before a category gets it, whether it is a new category
// or one being renamed.

// No refused character and not blank. On a refusal the check's own message is followed by
// "Please provide a valid name." and the result is false.
bool checkCategoryName(QLineEdit *box, Services &services);

// No child of the parent but the one being renamed (except, may be null) has the name in any
// letter case. Otherwise says "This category already exists.Please choose a different name.",
// empties the box, gives it the focus and returns false.
bool checkSiblingName(const QTreeWidgetItem *parent, const QString &name, const QTreeWidgetItem *except, QLineEdit *box,
                      Services &services);

// Says "This category already exists.": a category key is in use already.
void showCategoryKeyInUse(Services &services);

// The dialogs that ask for a category name: a fixed tool window without minimize and maximize
// buttons, with a label and the name box on one row and OK (the default button) and Cancel below.
inline constexpr Qt::WindowFlags nameDialogFlags = fixedToolWindow;
struct NameDialogControls
{
    QLabel *label;
    QLineEdit *box;
    QPushButton *ok;
    QPushButton *cancel;
};
// Makes and lays out the controls, named Label1, boxName, CmdOK and CmdCancel.
NameDialogControls makeNameDialog(QDialog *dialog, const QString &caption, const QString &boxName, int boxWidthTwips);

} // namespace kvl
