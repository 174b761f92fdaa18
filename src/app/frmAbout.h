#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace kvl {

class AppContext;

// The About box: the program's picture and name, version and platform, OK and "&System Info...".
class frmAbout : public QDialog
{
    Q_OBJECT

public:
    explicit frmAbout(AppContext &context, QWidget *parent = nullptr);

    // Where the system-information tool is registered.
    static QString sysInfoKey() { return QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO"); }
    static QString sysInfoLocationKey() { return QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location"); }

public slots:
    // Starts the system-information tool, or says it is unavailable.
    void cmdSysInfo_Click();

private:
    QLabel *picIcon;
    QLabel *lblTitle;       // the product name in the default text colour, at the back
    QLabel *lblTitleShadow; // the same in light blue
    QLabel *lblTitleFront;  // the same in red, in front
    QLabel *lblVersion;
    QLabel *lblPlatform;
    QLabel *lblDataCaption;
    QLabel *lblData; // where the data is kept, elided in the middle; the whole path in its tip
    QPushButton *cmdOK;
    QPushButton *cmdSysInfo;

    // The program the registered values lead to, with its arguments; empty when none does.
    QStringList sysInfoCommand() const;

    AppContext &m_ctx;
};

} // namespace kvl
