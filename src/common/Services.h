#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace kvl {

class KvlError;

enum class MsgIcon { None, Exclamation, Critical, Question, Information };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
enum class MsgAnswer { Ok, Cancel, Yes, No, Retry };

// A message box: its text, title, icon, buttons and the default button (0 = the first).
struct Message
{
    QString text;
    QString title;
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons = MsgButtons::Ok;
    int defaultButton = 0;
};

// The answers a button set offers, in the order the buttons stand.
QList<MsgAnswer> answersOf(MsgButtons buttons);

// A place a backup or a web page can be written to: a mounted volume or the home folder.
struct Drive
{
    QString label;    // what the drive list shows
    QString rootPath; // "the root of the drive"
    bool readOnly = false;
    bool optical = false;
};

// Everything the program asks of the desktop goes through here, so tests can script the answers.
class Services
{
public:
    virtual ~Services() = default;

    // Shows a message box modally over the active window and returns the button pressed.
    virtual MsgAnswer message(const Message &message) = 0;
    MsgAnswer message(const QString &text, const QString &title, MsgIcon icon,
                      MsgButtons buttons = MsgButtons::Ok, int defaultButton = 0);

    // The shared error report: shows ErrDialog with the failure's details.
    virtual void errorReport(const KvlError &error) = 0;

    // A file to open; empty when the user cancelled.
    virtual QString chooseOpenFile(const QString &title, const QString &filter, const QString &startFolder) = 0;
    // A file to write, starting at suggestedPath; empty when the user cancelled. A desktop that
    // offers no save chooser answers as if the user cancelled.
    virtual QString chooseSaveFile(const QString &title, const QString &filter, const QString &suggestedPath);

    // The mounted volumes and the home folder.
    virtual QList<Drive> drives() = 0;

    // Starts another program by its absolute path, without arguments and without waiting.
    virtual bool startProgram(const QString &program, const QStringList &arguments = {}) = 0;

    // Opens a document with the desktop's default application.
    virtual bool openDocument(const QString &path) = 0;

    // Ends the program at once, without further close handling.
    virtual void quit(int exitCode = 0) = 0;
};

// Runs one command at its boundary: a failure goes to the error report and never further.
// Returns false when the command failed.
bool runCommand(Services &services, const std::function<void()> &command);

} // namespace kvl
