#pragma once

#include "FieldChanges.h"

#include <QDialog>
#include <QList>
#include <QStringList>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kvl {

class AppContext;

// Deletes or renames user fields of the open category: one check box per user field in the
// delete mode (OTask "DELETE"), one option button per user field and a box for the new name in
// the rename mode (any other OTask). The default fields are never offered.
class FrmDelCol : public QDialog
{
    Q_OBJECT

public:
    FrmDelCol(AppContext &context, const QString &OTask, FieldView &view, QWidget *parent = nullptr);
    ~FrmDelCol() override;

    // Places of the controls and the form's height in twips, as the layout set them.
    static constexpr int templateLeft = 480, templateWidth = 3615, templateHeight = 255;
    static constexpr int boxSpacing = 70;
    int formHeightTwips() const { return m_formHeight; }

    const QString OTask;
    bool isDeleteMode() const { return OTask == QLatin1String("DELETE"); }

    const QStringList &userFieldList() const { return m_userFields; }
    int checkedCount() const { return m_checked; }
    const QString &chosenField() const { return m_chosen; }

    // Checks the choice, closes the record view, renames or deletes and opens the view again; a
    // refusal or a failure leaves the dialog open.
    void CmdOK_Click();

private:
    // ChkFlds[0] and OptFlds[0] are the hidden templates; [i] belongs to user field i.
    QList<QCheckBox *> ChkFlds;
    QList<QRadioButton *> OptFlds;
    QLabel *LblWarning;
    QLabel *Label1;
    QLineEdit *TxtNewName;
    QPushButton *CmdOK;
    QPushButton *CmdCancel;

    void layOut();

    AppContext &m_ctx;
    FieldView &m_view;
    QStringList m_userFields;
    int m_checked = 0;
    QString m_chosen;
    int m_formHeight = 0;
};

} // namespace kvl
