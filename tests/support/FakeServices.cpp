/*
 * Records each request the code under test makes of the desktop in public lists, and answers from
 * queues the test filled beforehand, with a fixed fallback once a queue is empty. A test scripts
 * its answers, runs a step and then checks the lists; clear() empties the records and queues
 * between steps.
 */
#include "FakeServices.h"

#include <QTest>

namespace kvl::test {

MsgAnswer FakeServices::message(const Message &m)
{
    messages << m;
    if (!answers.isEmpty())
        return answers.dequeue();
    // With no scripted answer left, the reply is the entry of answersOf(m.buttons) under the
    // message's default button, or else its first entry.
    const auto options = answersOf(m.buttons);
    return options.value(m.defaultButton, options.first());
}

void FakeServices::errorReport(const KvlError &error)
{
    errors << error;
    if (whileReportOpen)
        whileReportOpen(error);
}

QString FakeServices::chooseOpenFile(const QString &title, const QString &, const QString &)
{
    fileTitles << title;
    return openFiles.isEmpty() ? QString() : openFiles.dequeue();
}

QString FakeServices::chooseSaveFile(const QString &title, const QString &, const QString &suggestedPath)
{
    fileTitles << title;
    suggestedSavePaths << suggestedPath;
    return saveFiles.isEmpty() ? QString() : saveFiles.dequeue();
}

bool FakeServices::startProgram(const QString &program, const QStringList &arguments)
{
    // Program and arguments are recorded as one string joined by spaces: "prog" with {"-x", "f"}
    // is recorded as "prog -x f".
    startedPrograms << (arguments.isEmpty() ? program : program + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')));
    return startSucceeds;
}

bool FakeServices::openDocument(const QString &path)
{
    openedDocuments << path;
    return openSucceeds;
}

void FakeServices::quit(int code)
{
    quitCalled = true;
    exitCode = code;
}

const Message &FakeServices::lastMessage() const
{
    static const Message none;
    if (messages.isEmpty()) {
        // qFail marks the test failed but comes back here, so a reference must still be returned;
        // the static empty Message outlives the call.
        QTest::qFail("no message was shown", __FILE__, __LINE__);
        return none;
    }
    return messages.last();
}

void FakeServices::clear()
{
    messages.clear();
    answers.clear();
    errors.clear();
    openFiles.clear();
    saveFiles.clear();
    suggestedSavePaths.clear();
    fileTitles.clear();
    startedPrograms.clear();
    openedDocuments.clear();
    // exitCode, the report hook, the drive list and both success flags keep whatever the test set.
    quitCalled = false;
}

} // namespace kvl::test
