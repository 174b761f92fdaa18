#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidgetItem;

namespace kvl {

class CategoryEdits;

// The Rename dialog: a new name for the selected category. OK renames it; Cancel closes the
// dialog (Esc does not).
class FrmRename : public QDialog
{
    Q_OBJECT

public:
    FrmRename(CategoryEdits &edits, QTreeWidgetItem *node, QWidget *parent = nullptr);

public slots:
    void CmdOK_Click();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QLabel *Label1;
    QLineEdit *txtName;
    QPushButton *CmdOK;
    QPushButton *CmdCancel;

    CategoryEdits &m_edits;
    QTreeWidgetItem *m_node;
};

} // namespace kvl
