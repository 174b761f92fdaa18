#pragma once

#include "common/SafeFiles.h"
#include "common/Services.h"

class QWidget;

namespace kvl {

// The desktop as the running program sees it: Qt's message boxes, file dialog, mounted volumes,
// process start and the desktop's default applications.
class QtServices : public Services
{
public:
    MsgAnswer message(const Message &message) override;
    void errorReport(const KvlError &error) override;
    QString chooseOpenFile(const QString &title, const QString &filter, const QString &startFolder) override;
    QString chooseSaveFile(const QString &title, const QString &filter, const QString &suggestedPath) override;
    QList<Drive> drives() override;
    bool startProgram(const QString &program, const QStringList &arguments = {}) override;
    bool openDocument(const QString &path) override;
    [[noreturn]] void quit(int exitCode = 0) override;

    // The window a dialog opens over: the active modal dialog, else the active window, else a
    // window on the screen (at start-up, the splash window).
    static QWidget *dialogParent();
};

// Whether the desktop names a program that opens the file, by its type as the desktop's type
// tool (xdg-mime) sees it; true when that tool is missing or cannot answer, so the opener decides.
bool desktopHasProgramFor(const QString &path);

// Whether a mounted file system is one of the kernel's pseudo file systems (proc, sysfs, tmpfs, ...),
// which is never offered as a place for data.
using kfs::isPseudoFileSystem;

} // namespace kvl
