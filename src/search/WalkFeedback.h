#pragma once

#include "CategoryWalk.h"

#include <QPointer>

#include <functional>

class QProgressBar;

namespace kvl {

class Services;

// Shows a walk over databases in a dialog's progress bar while it runs on the user-interface
// thread: the bar counts the databases read ("12 of 100"), and the window is repainted between
// two databases. User input is held back meanwhile, as the dialog's controls are disabled.
class ProgressBarFeedback : public WalkProgress
{
public:
    // `afterEach` runs after every database, before the repaint (e.g. to show new rows).
    explicit ProgressBarFeedback(QProgressBar *bar, std::function<void()> afterEach = {});
    ~ProgressBarFeedback() override;

    void walkStarted(int count) override;
    void databaseDone(int done, int count, const QString &path) override;

private:
    QPointer<QProgressBar> m_bar;
    std::function<void()> m_afterEach;
};

// Tells the user which database files a walk left out and why (exclamation, OK). Shows nothing
// when none was.
void reportSkippedFiles(Services &services, const QList<SkippedFile> &skipped);

} // namespace kvl
