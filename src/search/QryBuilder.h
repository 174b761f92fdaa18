#pragma once

#include "SavedSearch.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QListWidget;
class QMenu;
class QAction;
class QPushButton;

namespace kvl {

class AppContext;
class RecordView;

// "Search": criteria (field equals value, joined by AND) and the fields to display for a search
// of the open category. OK runs the query; when it finds entries the record view shows them in
// search mode and the criteria are saved before the screen closes. The last
// criteria and the three field sets come back from the data folder when the screen opens.
class QryBuilder : public QDialog
{
    Q_OBJECT

public:
    QryBuilder(AppContext &context, RecordView &view, QWidget *parent = nullptr);

    // The criteria as the two lists hold them, and the display list.
    Criteria criteria() const;
    QStringList displayFields() const;
    const FieldSets &sets() const { return m_sets; }

    // The files in the data folder.
    QString queriesFile() const;
    QString setsFile() const;

    // The buttons' and menus' work (the buttons run these).
    void onAdd();
    void onDelete();
    void onClear();
    void onChange();
    void onShow();
    void onHide();
    void onOK();
    void loadSet(int n);  // Load > SetN, n from 1
    void saveSet(int n);  // Save > SetN

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    static void selectNothing(std::initializer_list<QListWidget *> lists);
    void buildScreen();
    void loadSaved();
    void addFieldstoCombo();
    void appendCriterion(const Criterion &criterion);
    void displaySets(const QStringList &set);
    void CheckandRemove();
    void message(const QString &text, const QString &title);

    AppContext &m_ctx;
    RecordView &m_view;
    FieldSets m_sets;

    QListWidget *FldList;
    QListWidget *ValList;
    QComboBox *Combo1;
    QLineEdit *TxtVal;
    QPushButton *CmdAdd;
    QPushButton *CmdDelete;
    QPushButton *CmdClear;
    QPushButton *CmdChange;
    QListWidget *ListFlds;
    QComboBox *Combo2;
    QPushButton *CmdShow;
    QPushButton *CmdHide;
    QPushButton *CmdLoad;
    QPushButton *CmdSave;
    QPushButton *CmdOK;
    QPushButton *CmdCancel;
    QMenu *mnuLoad;
    QMenu *mnuSave;
    QList<QAction *> mnuLSet; // mnuLSet1 to mnuLSet3
    QList<QAction *> mnuSSet; // mnuSSet1 to mnuSSet3
};

} // namespace kvl
