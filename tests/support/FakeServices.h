#pragma once

#include "common/KvlError.h"
#include "common/Services.h"

#include <QList>
#include <QQueue>
#include <QStringList>

#include <functional>

namespace kvl::test {

// A scripted stand-in for the desktop: records what was shown and gives the next answer.
class FakeServices : public Services
{
public:
    // Message boxes: each call takes the next scripted answer, or the default button when none is left.
    QList<Message> messages;
    QQueue<MsgAnswer> answers;
    void setNextAnswer(MsgAnswer answer) { answers.enqueue(answer); }

    // The error report: every failure handed to it. The hook runs while the report would be on
    // the screen (a test may keep it "open" there by running the event loop).
    QList<KvlError> errors;
    std::function<void(const KvlError &)> whileReportOpen;

    // File choosers: the next scripted path ("" = cancelled).
    QQueue<QString> openFiles;
    QStringList fileTitles;
    // Save choosers: the next scripted path ("" = cancelled); the suggested paths they were given.
    QQueue<QString> saveFiles;
    QStringList suggestedSavePaths;

    QList<Drive> driveList;

    QStringList startedPrograms;
    bool startSucceeds = true;
    QStringList openedDocuments;
    bool openSucceeds = true; // whether a program is found to open a document

    bool quitCalled = false;
    int exitCode = -1;

    MsgAnswer message(const Message &message) override;
    void errorReport(const KvlError &error) override;
    QString chooseOpenFile(const QString &title, const QString &filter, const QString &startFolder) override;
    QString chooseSaveFile(const QString &title, const QString &filter, const QString &suggestedPath) override;
    QList<Drive> drives() override { return driveList; }
    bool startProgram(const QString &program, const QStringList &arguments) override;
    bool openDocument(const QString &path) override;
    void quit(int code) override;

    // The last message shown; fails the test when none was.
    const Message &lastMessage() const;
    void clear();
};

} // namespace kvl::test
