/*
 * Puts the program's Services interface onto Qt and the desktop. Message boxes, the error dialog
 * and file dialogs all open over the window that dialogParent picks. Drives come from the mounted
 * volumes, with the home folder added after them. Documents open through xdg-open only after
 * desktopHasProgramFor finds a program for the file's type, and quit ends the process at once.
 */
#include "QtServices.h"

#include "ErrDialog.h"
#include "common/KvlError.h"
#include "common/SafeFiles.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QUrl>

#include <cstdio>
#include <optional>
#include <unistd.h>

namespace kvl {

namespace {

// MsgIcon::None, and any value the switch does not list, gives a box with no icon.
QMessageBox::Icon iconOf(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::Exclamation:
        return QMessageBox::Warning;
    case MsgIcon::Critical:
        return QMessageBox::Critical;
    case MsgIcon::Question:
        return QMessageBox::Question;
    case MsgIcon::Information:
        return QMessageBox::Information;
    case MsgIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// Each answer maps to the standard button that returns it; a value the switch does not list falls
// back to Ok.
QMessageBox::StandardButton buttonOf(MsgAnswer answer)
{
    switch (answer) {
    case MsgAnswer::Ok:
        return QMessageBox::Ok;
    case MsgAnswer::Cancel:
        return QMessageBox::Cancel;
    case MsgAnswer::Yes:
        return QMessageBox::Yes;
    case MsgAnswer::No:
        return QMessageBox::No;
    case MsgAnswer::Retry:
        return QMessageBox::Retry;
    }
    return QMessageBox::Ok;
}

} // namespace

QWidget *QtServices::dialogParent()
{
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget *active = QApplication::activeWindow())
        return active;
    // Nothing is active yet (the splash window is never activated): a window on the screen owns
    // the dialog, so that it stands over it and has no task bar entry of its own.
    const auto windows = QApplication::topLevelWidgets();
    // The first visible plain window, dialog or splash window in topLevelWidgets order wins;
    // hidden windows and other kinds are skipped, and nullptr leaves the dialog without an owner.
    for (QWidget *w : windows) {
        const Qt::WindowType type = w->windowType();
        if (w->isVisible() && (type == Qt::Window || type == Qt::Dialog || type == Qt::SplashScreen))
            return w;
    }
    return nullptr;
}

MsgAnswer QtServices::message(const Message &m)
{
    QMessageBox box(dialogParent());
    box.setIcon(iconOf(m.icon));
    box.setWindowTitle(m.title.isEmpty() ? QStringLiteral("Korvelle") : m.title);
    box.setText(QString(m.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    const auto answers = answersOf(m.buttons);
    QList<QAbstractButton *> buttons;
    for (MsgAnswer a : answers)
        buttons << box.addButton(buttonOf(a));
    // m.defaultButton is a position in the answers; a position out of range falls back to the
    // first button.
    if (auto *def = qobject_cast<QPushButton *>(buttons.value(m.defaultButton, buttons.first())))
        box.setDefaultButton(def);
    box.exec();
    // buttons and answers were filled in the same order, so a button's position in one is its
    // answer's position in the other.
    const qsizetype pressed = buttons.indexOf(box.clickedButton());
    if (pressed >= 0)
        return answers.at(pressed);
    // Closed without a button (Esc on a box with Cancel): the box's own escape answer.
    return answers.contains(MsgAnswer::Cancel) ? MsgAnswer::Cancel : answers.last();
}

void QtServices::errorReport(const KvlError &error)
{
    ErrDialog dialog(dialogParent());
    dialog.setDetails(error.reportText());
    dialog.exec();
}

QString QtServices::chooseOpenFile(const QString &title, const QString &filter, const QString &startFolder)
{
    return QFileDialog::getOpenFileName(dialogParent(), title, startFolder, filter);
}

QString QtServices::chooseSaveFile(const QString &title, const QString &filter, const QString &suggestedPath)
{
    return QFileDialog::getSaveFileName(dialogParent(), title, suggestedPath, filter);
}

QList<Drive> QtServices::drives()
{
    QList<Drive> list;
    const auto volumes = QStorageInfo::mountedVolumes();
    for (const QStorageInfo &v : volumes) {
        // Volumes that are invalid or not ready, and the kernel's pseudo file systems, are left
        // out.
        if (!v.isValid() || !v.isReady() || kfs::isPseudoFileSystem(v.fileSystemType(), v.rootPath()))
            continue;
        Drive d;
        d.rootPath = v.rootPath();
        const QString name = v.name().isEmpty() ? v.displayName() : v.name();
        // For example, name "DATA" on root "/media/data" gives "DATA (/media/data)"; when the name
        // is the root path itself, the label is just the path.
        d.label = name == d.rootPath ? d.rootPath : QStringLiteral("%1 (%2)").arg(name, d.rootPath);
        // A volume counts as read-only when it is mounted so, or when its root is not writable for
        // this user.
        d.readOnly = v.isReadOnly() || !QFileInfo(d.rootPath).isWritable();
        const QByteArray type = v.fileSystemType();
        // Optical means a CD or DVD file system type, or a device named /dev/sr*.
        d.optical = type == "iso9660" || type == "udf" || v.device().startsWith("/dev/sr");
        list << d;
    }
    // The home folder is added last on every call, even when it lies on a volume already in the
    // list.
    Drive home;
    home.rootPath = QDir::homePath();
    home.label = QStringLiteral("Home Folder (%1)").arg(home.rootPath);
    home.readOnly = !QFileInfo(home.rootPath).isWritable();
    list << home;
    return list;
}

bool QtServices::startProgram(const QString &program, const QStringList &arguments)
{
    const QFileInfo fi(program);
    // Only an absolute path to an existing executable file is run; a bare name is never searched
    // for on PATH.
    if (!fi.isAbsolute() || !fi.isFile() || !fi.isExecutable())
        return false;
    // The program starts in its own folder, and the result says only whether it started.
    return QProcess::startDetached(fi.absoluteFilePath(), arguments, fi.absolutePath());
}

namespace {

// One answer of the desktop's type tool: its output, empty when it knows none; nothing when it
// could not answer.
std::optional<QString> askDesktop(const QString &tool, const QStringList &arguments)
{
    QProcess process;
    process.start(tool, arguments);
    // The wait lasts at most five seconds; on timeout the process is killed and reaped before it
    // counts as no answer.
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished();
        return std::nullopt;
    }
    // A crash counts as no answer, while a non-zero exit counts as an answer that knows no type or
    // program.
    if (process.exitStatus() != QProcess::NormalExit)
        return std::nullopt;
    if (process.exitCode() != 0)
        return QString();
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

} // namespace

bool desktopHasProgramFor(const QString &path)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (tool.isEmpty())
        return true;
    // The type by the file's name, and the type the desktop's opener itself sees.
    const std::optional<QString> seen = askDesktop(tool, {QStringLiteral("query"), QStringLiteral("filetype"), path});
    if (!seen)
        return true;
    // Qt's type by the file's name is tried first, then xdg-mime's type when it differs and is not
    // empty.
    QStringList types{QMimeDatabase().mimeTypeForFile(path).name()};
    if (!seen->isEmpty() && !types.contains(*seen))
        types << *seen;
    for (const QString &type : std::as_const(types)) {
        const std::optional<QString> program =
            askDesktop(tool, {QStringLiteral("query"), QStringLiteral("default"), type});
        // A named program, or a query that could not answer, counts as yes; the result is false
        // only when every type's query answered empty.
        if (!program || !program->isEmpty())
            return true;
    }
    return false;
}

bool QtServices::openDocument(const QString &path)
{
    // With an absolute path, the opener does not depend on the working directory.
    const QString file = QFileInfo(path).absoluteFilePath();
    if (!desktopHasProgramFor(file))
        return false;
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    // The result says only that xdg-open started, not that it opened the file.
    if (!opener.isEmpty())
        return QProcess::startDetached(opener, {file});
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

// fflush(nullptr) writes out every stdio buffer, because _exit skips atexit handlers and static
// destructors that would otherwise flush them.
void QtServices::quit(int exitCode)
{
    // Every file the program writes is complete once its command returns (saved whole, or committed
    // in a transaction), so nothing is waiting to be written: end here, without any close handling.
    std::fflush(nullptr);
    ::_exit(exitCode);
}

} // namespace kvl
