/*
 * ProgressBarFeedback shows a walk over database files in a progress bar. It runs its callback
 * after each database and calls processEvents while excluding user input, so the window repaints
 * without taking clicks or keys. reportSkippedFiles gathers the files a walk left out into one
 * exclamation message.
 */
#include "WalkFeedback.h"

#include "common/Services.h"

#include <QCoreApplication>
#include <QDir>
#include <QProgressBar>

namespace kvl {

ProgressBarFeedback::ProgressBarFeedback(QProgressBar *bar, std::function<void()> afterEach)
    : m_bar(bar), m_afterEach(std::move(afterEach))
{}

ProgressBarFeedback::~ProgressBarFeedback()
{
    // Hides the bar when the feedback goes out of scope, also when a walk throws; the QPointer is
    // null if the bar was deleted.
    if (m_bar)
        m_bar->hide();
}

void ProgressBarFeedback::walkStarted(int count)
{
    if (!m_bar)
        return;
    // qMax keeps the range from being 0 to 0, which QProgressBar draws as a busy indicator; a
    // count of 0 gives a range of 0 to 1.
    m_bar->setRange(0, qMax(count, 1));
    m_bar->setValue(0);
    // Example display: "12 of 100".
    m_bar->setFormat(QStringLiteral("%v of %m"));
    m_bar->show();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void ProgressBarFeedback::databaseDone(int done, int count, const QString &path)
{
    Q_UNUSED(count)
    Q_UNUSED(path)
    if (m_afterEach)
        m_afterEach();
    if (!m_bar)
        return;
    m_bar->setValue(done);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void reportSkippedFiles(Services &services, const QList<SkippedFile> &skipped)
{
    if (skipped.isEmpty())
        return;
    QStringList lines;
    for (const SkippedFile &s : skipped)
        lines << QStringLiteral("%1\n    %2").arg(QDir::toNativeSeparators(s.path), s.reason);
    services.message(QStringLiteral("These database files could not be read and were left out:\n\n") +
                         lines.join(QLatin1Char('\n')),
                     QStringLiteral("Files Skipped"), MsgIcon::Exclamation);
}

} // namespace kvl
