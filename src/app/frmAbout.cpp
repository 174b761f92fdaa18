/*
 * Builds the About dialog at fixed twip positions and answers its System Info button. The
 * constructor lays out the picture, a three-label layered title, the version, platform and
 * data-folder labels, a separator and two buttons. The button slot asks sysInfoCommand for a
 * program and its arguments. That command comes from two registry values read through
 * registryValue. The slot then resolves the program and starts it through the context's services,
 * and shows a message box when nothing starts.
 */
#include "frmAbout.h"

#include "AppInfo.h"
#include "Separator.h"
#include "common/AppContext.h"
#include "common/KvlError.h"
#include "common/Registry.h"
#include "common/Services.h"
#include "common/Twips.h"
#include "common/WindowLook.h"

#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>

#include <optional>

namespace kvl {

namespace {

// A value of the registry, or nothing when it is not there.
std::optional<QString> registryValue(const AppContext &ctx, const QString &key, const QString &name)
{
    // Any KvlError from the read, whatever its cause, counts as an absent value, so a caller only
    // ever sees a string or nothing.
    try {
        return readRegistryString(ctx, key, name);
    } catch (const KvlError &) {
        return std::nullopt;
    }
}

} // namespace

frmAbout::frmAbout(AppContext &context, QWidget *parent) : QDialog(parent, fixedToolWindow), m_ctx(context)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About ") + productName());
    setModal(true);

    picIcon = new QLabel(this);
    picIcon->setObjectName(QStringLiteral("picIcon"));
    picIcon->setPixmap(QPixmap(QStringLiteral(":/icons/korvelle.png")));
    picIcon->setScaledContents(true);
    picIcon->setGeometry(twipsRect(360, 300, 2160, 2160));

    // Three copies of the name, a little apart, give a layered shadow; the red one stands in front.
    QFont titleFont;
    titleFont.setFamilies(
        {QStringLiteral("Comic Sans MS"), QStringLiteral("Comic Neue"), QStringLiteral("DejaVu Sans")});
    titleFont.setPointSizeF(15.75);
    titleFont.setBold(true);
    titleFont.setUnderline(true);
    auto title = [&](const char *name, int left, const QColor &colour) {
        auto *l = new QLabel(productName(), this);
        l->setObjectName(QString::fromLatin1(name));
        l->setFont(titleFont);
        l->setAttribute(Qt::WA_TranslucentBackground);
        // The back label is passed an invalid QColor, so it keeps the palette's text colour; only
        // the shadow and front labels get their own.
        if (colour.isValid()) {
            QPalette pal = l->palette();
            pal.setColor(QPalette::WindowText, colour);
            l->setPalette(pal);
        }
        l->setGeometry(twipsRect(left, 360, 2520, 540));
        return l;
    };
    // The three labels share a top and a size and differ only in their left edge (3120, 3165 and
    // 3195), so the shadow sits 45 and the front 75 to the right of the back copy.
    lblTitle = title("lblTitle", 3120, QColor());
    lblTitleShadow = title("lblTitleShadow", 3165, QColor(135, 187, 226));
    lblTitleFront = title("lblTitleFront", 3195, QColor(255, 0, 0));
    // raise stacks the red copy above its siblings, so it is drawn over the other two whatever the
    // creation order.
    lblTitleFront->raise();

    lblVersion = new QLabel(versionText(), this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblVersion->setGeometry(twipsRect(3120, 1140, 2520, 285));
    lblPlatform = new QLabel(platformText(), this);
    lblPlatform->setObjectName(QStringLiteral("lblPlatform"));
    lblPlatform->setGeometry(twipsRect(3120, 1470, 2520, 285));

    // Where the data is kept: beside the program, or in the user's data folder after a package install.
    lblDataCaption = new QLabel(QStringLiteral("Your data is kept in:"), this);
    lblDataCaption->setObjectName(QStringLiteral("lblDataCaption"));
    lblDataCaption->setGeometry(twipsRect(225, 2880, 3600, 285));
    lblData = new QLabel(this);
    lblData->setObjectName(QStringLiteral("lblData"));
    lblData->setGeometry(twipsRect(225, 3165, 3600, 285));
    const QString root = QDir::toNativeSeparators(m_ctx.paths().dataRoot());
    // The visible text is cut in the middle to the label's own pixel width, which keeps both the
    // start and the end of the path; the tooltip holds it whole.
    lblData->setText(lblData->fontMetrics().elidedText(root, Qt::ElideMiddle, lblData->width()));
    lblData->setToolTip(root);

    // The two-tone separator line.
    addSeparatorLine(this, 225, 2700, 5730 - 2 * 225);

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdOK->setGeometry(twipsRect(4005, 2880, 1500, 375));
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);

    cmdSysInfo = new QPushButton(QStringLiteral("&System Info..."), this);
    cmdSysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
    // Without auto-default, focusing this button never makes it the default, so Enter stays on OK.
    cmdSysInfo->setAutoDefault(false);
    cmdSysInfo->setGeometry(twipsRect(4005, 3375, 1500, 375));
    connect(cmdSysInfo, &QPushButton::clicked, this, &frmAbout::cmdSysInfo_Click);

    // This is the same 5730 the separator's width is derived from: a left of 225 and a width of
    // 5730 - 450 = 5280 leave a 225 margin on each side.
    setFixedSize(px(5730), px(3945));
}

QStringList frmAbout::sysInfoCommand() const
{
    // The registered command line, run as it stands.
    if (const auto line = registryValue(m_ctx, sysInfoKey(), QStringLiteral("PATH")))
        return QProcess::splitCommand(*line);
    // Else the tool in the registered folder.
    if (const auto folder = registryValue(m_ctx, sysInfoLocationKey(), QStringLiteral("MSINFO"))) {
        // Backslashes of the registered folder become slashes before the tool name is added, so
        // C:\Tools gives C:/Tools/MSINFO32.EXE.
        const QString tool =
            QString(*folder).replace(QLatin1Char('\\'), QLatin1Char('/')) + QStringLiteral("/MSINFO32.EXE");
        // An empty folder would give /MSINFO32.EXE at the root, so it is refused; a missing file
        // also falls through to the empty result.
        if (!folder->isEmpty() && QFileInfo(tool).isFile())
            return {QFileInfo(tool).absoluteFilePath()};
    }
    return {};
}

void frmAbout::cmdSysInfo_Click()
{
    // Every way of not starting ends with started false and the one message below: an empty
    // command, a name not found on the path, a failed start or any exception.
    bool started = false;
    try {
        QStringList command = sysInfoCommand();
        if (!command.isEmpty()) {
            // The first word is the program; what is left in command are its arguments, passed on
            // as they stand.
            QString program = command.takeFirst();
            // A bare program name is looked up on the search path; the start needs its absolute path.
            if (!QFileInfo(program).isAbsolute())
                program = QStandardPaths::findExecutable(program);
            const QFileInfo tool(program);
            // findExecutable returns an empty string when the name is not found, which the first
            // test catches before the file checks.
            started = !program.isEmpty() && tool.isFile() && tool.isExecutable() &&
                      m_ctx.services().startProgram(tool.absoluteFilePath(), command);
        }
    } catch (...) {
        started = false;
    }
    if (!started)
        m_ctx.services().message(QStringLiteral("System Information Is Unavailable At This Time"), productName(),
                                 MsgIcon::None, MsgButtons::Ok);
}

} // namespace kvl
