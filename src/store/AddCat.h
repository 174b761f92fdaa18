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
    explicit AddCat(CategoryCommands &commands, QWidget *parent = nullptr);

    // True to add a main category, false to add a child of the selected node.
    bool mainCat = false;

    QLabel *Label1;
    QLineEdit *TxtCat;
    QPushButton *CmdOK;
    QPushButton *CmdCancel;

    // Sets the caption from mainCat; runs when the dialog is shown.
    void formLoad();

public slots:
    void CmdOK_Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QTreeWidgetItem *addNode(QTreeWidgetItem *parent, const QString &name);
    void createStore(QTreeWidgetItem *node, int level);

    CategoryCommands &m_commands;
};

} // namespace kvl
