#include "frmSplash.h"

#include "AppInfo.h"
#include "common/AppContext.h"
#include "common/FileAttributes.h"
#include "common/KvlError.h"
#include "common/SafeFiles.h"
#include "common/Services.h"
#include "common/Twips.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLockFile>
#include <QScreen>
#include <QTimer>

namespace kvl {

namespace {

constexpr int splashWidth = 10245;
constexpr int splashHeight = 4065;

QFont arialBold(qreal points)
{
    QFont f;
    f.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    f.setPointSizeF(points);
    f.setBold(true);
    return f;
}

} // namespace

QString frmSplash::instanceLockPath(const QString &appFolder)
{
    return kfs::instanceLockPath(appFolder);
}

frmSplash::frmSplash(AppContext &context, QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint), m_ctx(context)
{
    setObjectName(QStringLiteral("frmSplash"));
    setWindowTitle(productName());
    setFixedSize(px(splashWidth), px(splashHeight));
    // The single fixed border around the picture.
    setStyleSheet(QStringLiteral("#frmSplash { border: 1px solid black; }"));

    imgLogo = new QLabel(this);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->setPixmap(QPixmap(QStringLiteral(":/icons/splash.png")));
    imgLogo->setScaledContents(true);
    imgLogo->setFrameShape(QFrame::Box);
    imgLogo->setGeometry(rect());

    auto label = [this](const char *name, const QString &text, qreal points, int top, int height) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        l->setFont(arialBold(points));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setStyleSheet(QStringLiteral("color: rgb(236, 242, 250); background: transparent;"));
        l->setGeometry(px(4200), px(top), px(splashWidth - 4200 - 360), px(height));
        return l;
    };
    lblVersion = label("lblVersion", versionText(), 12, 2700, 360);
    lblPlatform = label("lblPlatform", platformText(), 15.75, 3120, 480);

    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &frmSplash::Timer1_Timer);
}

frmSplash::~frmSplash() = default;

void frmSplash::load()
{
    // On the screen first: every message of the load stands over the splash window.
    show();
    // Only one copy runs at a time on the data: the lock stays held until the program ends.
    auto lock = std::make_unique<QLockFile>(instanceLockPath(m_ctx.paths().dataRoot()));
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        m_ctx.services().message(QStringLiteral("This application is already running."),
                                 QStringLiteral("Application Active"), MsgIcon::Exclamation, MsgButtons::Ok);
        m_ctx.services().quit(0);
        return;
    }
    m_instanceLock = std::move(lock);
    m_soleCopy = true;
    m_ticks = 0;

    // A restore that was broken off half way leaves its journal (the data may be half swapped and
    // must not be opened) or its unfinished copy. The restore program puts it in order and starts
    // this program again.
    const auto left = [](const QString &path) { return QFileInfo::exists(path) || QFileInfo(path).isSymLink(); };
    if (left(m_ctx.paths().restoreJournal()) || left(m_ctx.paths().restoreStaging())) {
        m_instanceLock.reset(); // the restore program takes the lock itself
        const QString program = m_ctx.paths().program(QStringLiteral("restore"));
        if (!m_ctx.services().startProgram(program))
            m_ctx.services().errorReport(KvlError(
                KvlError::FileNotFound, QStringLiteral("An earlier restore was broken off before it finished, and the "
                                                       "restore program %1 that puts the data in order cannot be "
                                                       "started.")
                                            .arg(program)));
        m_ctx.services().quit(0);
        return;
    }

    // The stored data is read-only between runs; make it plain for this one.
    try {
        const QString data = m_ctx.paths().dataFolder();
        if (QFileInfo(data).isDir())
            setTreeFileAttributes(data, AttrPlain);
        const QString list = m_ctx.paths().categoryListFile();
        if (QFileInfo::exists(list))
            setFileAttributes(list, AttrPlain);
    } catch (const KvlError &e) {
        m_ctx.services().errorReport(e);
    }
    // The ticks count from the end of the load: however long the user reads a report above, the
    // splash stays for its three ticks and its hand-over has a receiver.
    Timer1->start();
}

void frmSplash::Timer1_Timer()
{
    ++m_ticks;
    if (m_ticks != 3)
        return;
    setCursor(Qt::WaitCursor);
    Timer1->stop();
    emit handOver();
    close();
}

} // namespace kvl
