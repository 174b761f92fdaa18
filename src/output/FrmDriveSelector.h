#pragma once

#include "common/Services.h"

#include <QDialog>
#include <QList>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kvl {

class AppContext;

// Select Drive: the drive and the name of a new web page. OK checks the name (1 to 20
// characters, none of the page-name characters), refuses a name whose page is already on the
// drive, makes the drive's page folder when it is missing and hands drive root and name to
// makePage, which shows Print Parameters; when that returns the dialog closes. Cancel closes
// with nothing made; Esc does nothing.
class FrmDriveSelector : public QDialog
{
    Q_OBJECT

public:
    using MakePage = std::function<void(const QString &driveRoot, const QString &pageName)>;

    FrmDriveSelector(AppContext &context, MakePage makePage, QWidget *parent = nullptr);

    static constexpr int maxNameLength = 20;

    // The root of the chosen drive; empty when there is none.
    QString drive() const;

public slots:
    void CmdOK_Click();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QLabel *Label1;
    QComboBox *Drive1;
    QLabel *Label2;
    QLineEdit *Text1;
    QPushButton *CmdOK;
    QPushButton *CmdCancel;

    AppContext &m_ctx;
    MakePage m_makePage;
    QList<Drive> m_drives;
};

} // namespace kvl
