#pragma once

#include <QDialog>
#include <QStringList>

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeWidgetItem;

namespace kvl {

class CategoryCommands;

// The field list of a new third-level category: the user lists the fields of his own, and OK
// creates the category's table with the default fields and those, in one step. Cancel, Esc
// and closing the window take the new category out of the tree again.
//
// The schema editor is expected open on the sub category's database (startEditing); it is
// released whichever way the screen is left.
class ParamsFrm : public QDialog
{
    Q_OBJECT

public:
    // node: the new category, already in the tree, whose name is the table to create;
    // mainFolder: the folder of its main category, where its pictures folder goes.
    ParamsFrm(CategoryCommands &commands, QTreeWidgetItem *node, const QString &mainFolder, QWidget *parent = nullptr);

    // The user fields in the list, top to bottom.
    QStringList userFields() const;

public slots:
    void CmdAdd_Click();
    void CmdRemove_Click();
    void CmdOK_Click();
    void CmdCancel_Click();

protected:
    void reject() override; // Esc and closing the window act as Cancel

private:
    QLabel *Label1;
    QLabel *Label3;
    QLineEdit *Text1;
    QPushButton *CmdAdd;
    QPushButton *CmdRemove;
    QGroupBox *Frame1;
    QListWidget *List1;
    QPushButton *CmdOK;
    QPushButton *CmdCancel;

    QString databaseFile() const;

    CategoryCommands &m_commands;
    QTreeWidgetItem *m_node;
    const QString tn;    // the table to create: the new category's name
    const QString MPath; // the folder of its main category
    bool m_tableMade = false;
    bool m_done = false;
};

} // namespace kvl
