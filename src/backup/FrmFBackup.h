#pragma once

#include "common/Services.h"

#include <QDateTime>
#include <QDialog>
#include <QList>

class QComboBox;
class QLabel;
class QPushButton;

namespace kvl {

class AppContext;

// The File Backup dialog: pick a drive, and the data is backed up into "KVLFBackup" at its root.
class FrmFBackup : public QDialog
{
    Q_OBJECT

public:
    explicit FrmFBackup(AppContext &context, QWidget *parent = nullptr);

    // Enables or disables Drive1, CmdOK and CmdCancel together, with the hourglass while disabled.
    void enableControls(bool flag);
    // OK: the drive check, then the backup; the dialog closes afterwards, whatever happened.
    void onOK();

private:
    QLabel *Label1;
    QComboBox *Drive1;
    QPushButton *CmdOK;
    QPushButton *CmdCancel;

    AppContext &m_ctx;
    QList<Drive> m_drives;
};

} // namespace kvl
