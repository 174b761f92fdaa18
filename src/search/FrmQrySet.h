#pragma once

#include <QDialog>

class QHBoxLayout;
class QPushButton;
class QRadioButton;

namespace kvl {

// "Qry Settings": search the open category only, or all categories. OK accepts, Cancel and Esc
// reject.
class FrmQrySet : public QDialog
{
    Q_OBJECT

public:
    explicit FrmQrySet(QWidget *parent = nullptr);

    bool thisCategoryOnly() const;

private:
    QRadioButton *Opt1;
    QRadioButton *Opt2;
    QPushButton *CmdOK;
    QPushButton *CmdCancel;
};

// The small dialogs' OK (default, Enter) and Cancel (rejects) buttons, right-aligned in a row.
QHBoxLayout *okCancelRow(QDialog *dialog, QPushButton *&ok, QPushButton *&cancel);

} // namespace kvl
