#pragma once

#include "FieldChanges.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kvl {

class AppContext;

// Add Fields: appends one field, named by the user, after the last column of the open category.
class FrmAddCol : public QDialog
{
    Q_OBJECT

public:
    FrmAddCol(AppContext &context, FieldView &view, QWidget *parent = nullptr);

    // Checks the name, closes the record view, adds the field and opens the view again; a
    // refusal or a failure leaves the dialog open.
    void CmdOK_Click();

private:
    QLabel *Label1;
    QLineEdit *TxtName;
    QPushButton *CmdOK;
    QPushButton *CmdCancel;

    AppContext &m_ctx;
    FieldView &m_view;
};

} // namespace kvl
