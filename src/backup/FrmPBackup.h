#pragma once

#include "common/Services.h"

#include <QDialog>
#include <QList>

class QComboBox;
class QLabel;
class QPushButton;

namespace kvl {

class AppContext;

// The Paper Backup dialog: pick a drive, and every third-level category is written as a document
// into "KVLPBackup" at its root, in folders of its main and sub category.
class FrmPBackup : public QDialog
{
    Q_OBJECT

public:
    explicit FrmPBackup(AppContext &context, QWidget *parent = nullptr);

    // Enables or disables Drive1, CmdNow and CmdLater together, with the hourglass while disabled.
    void enableCC(bool flag);
    // The paper backup folder on the chosen drive; empty when no drive is chosen.
    QString paperBackupFolder() const;

    // Now: the drive check, then the paper backup; the dialog closes once it is complete, and stays
    // open, its controls enabled, after a failure or a No.
    void onNow();

protected:
    // Closing the window is Later, except while the backup runs.
    void reject() override;

private:
    QLabel *Label1;
    QLabel *Label2;
    QComboBox *Drive1;
    QPushButton *CmdNow;
    QPushButton *CmdLater;

    AppContext &m_ctx;
    QList<Drive> m_drives;
    bool m_running = false;
};

} // namespace kvl
