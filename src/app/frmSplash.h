#pragma once

#include <QWidget>

#include <memory>

class QLabel;
class QLockFile;
class QTimer;

namespace kvl {

class AppContext;

// The first window of the program. Loading it refuses a second running copy and makes the stored
// data plain again; on the third tick of its timer it hands over to the main window.
class frmSplash : public QWidget
{
    Q_OBJECT

public:
    explicit frmSplash(AppContext &context, QWidget *parent = nullptr);
    ~frmSplash() override;

    // Shows the window and loads it: refuses a second running copy, hands an application folder
    // left by a broken-off restore to the restore program and ends, makes the stored data plain,
    // then starts the timer. Connect handOver first.
    void load();

    // The lock that marks a running copy, kept for the program's life. Keyed by the application folder.
    static QString instanceLockPath(const QString &appFolder);

    // False when loading found another copy running and ended the program.
    bool isSoleCopy() const { return m_soleCopy; }

    int tickCount() const { return m_ticks; }

signals:
    // The third tick: the splash has closed and the main window is to be created and shown.
    void handOver();

public slots:
    void Timer1_Timer();

private:
    QLabel *imgLogo;
    QLabel *lblVersion;
    QLabel *lblPlatform;
    QTimer *Timer1;

    AppContext &m_ctx;
    std::unique_ptr<QLockFile> m_instanceLock;
    qint16 m_ticks = 0;
    bool m_soleCopy = false;
};

} // namespace kvl
