#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidgetItem;

namespace kvl {

class CategoryCommands;

// The Add Category dialog: a name for a new main category, or for a new child of the selected
// node. OK adds the node and gives it its place on disk: a folder for a main category, an empty
// database file for a sub category, and for a third-level category a table whose fields the
// user chooses in the field list.
class AddCat : public QDialog
{
    Q_OBJECT

public:
    // mainCat: true to add a main category, false to add a child of the selected node.
    AddCat(CategoryCommands &commands, bool mainCat, QWidget *parent = nullptr);

    // Sets the caption from mainCat; runs when the dialog is shown.
    void formLoad();

public slots:
    void CmdOK_Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLabel *Label1;
    QLineEdit *TxtCat;
    QPushButton *CmdOK;
    QPushButton *CmdCancel;

    QTreeWidgetItem *addNode(QTreeWidgetItem *parent, const QString &name);
    void createStore(QTreeWidgetItem *node, int level);

    CategoryCommands &m_commands;
    const bool mainCat;
};

} // namespace kvl
