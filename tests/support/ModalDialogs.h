#pragma once

// Modal dialogs run their own event loop, so a test acts on one from a timer while the step that
// opened it waits.

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace kvl::test {

// Acts on the modal dialog of that type that the next step opens, once it is up; fails the test
// when none opens within five seconds. It looks again from the event loop rather than waiting
// where it stands, so a step that lets events through before its dialog opens is not held up.
template<typename Dialog = QDialog>
void whenModal(std::function<void(Dialog *)> act, QDeadlineTimer deadline = QDeadlineTimer(5000))
{
    QTimer::singleShot(0, [act, deadline] {
        if (auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget()))
            act(dialog);
        else if (deadline.hasExpired())
            QFAIL("The expected modal dialog did not open.");
        else
            whenModal<Dialog>(act, deadline);
    });
}

// Watches for a modal dialog while a step runs and acts on the first one that opens: by default
// it cancels it. A step that opens none leaves seen empty.
class ModalWatch
{
public:
    explicit ModalWatch(std::function<void(QDialog *)> act = [](QDialog *d) { d->reject(); }) : m_act(std::move(act))
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            m_timer.stop();
            seen = dialog->objectName();
            owner = dialog->parentWidget();
            m_act(dialog);
        });
        m_timer.start();
    }

    QString seen;            // the dialog's object name
    QPointer<QWidget> owner; // the window it stands over

private:
    std::function<void(QDialog *)> m_act;
    QTimer m_timer;
};

// Acts on every modal dialog that opens while it lives, each with the next of its steps in turn,
// and keeps "objectName:title" of each in shown. A dialog still open after its step is cancelled;
// one that finds no step left is cancelled with a warning. It looks from a fresh timer each time,
// so a dialog that a step opens from inside another one is seen as well.
class ModalScript
{
public:
    using Step = std::function<void(QDialog &)>;

    ModalScript() { poll(); }
    ~ModalScript() { stop(); }
    ModalScript(const ModalScript &) = delete;
    ModalScript &operator=(const ModalScript &) = delete;

    // Leaves the dialogs from now on to the test itself.
    void stop() { *m_alive = false; }

    QList<Step> steps; // taken from the front, one per dialog
    QStringList shown; // every dialog acted on

private:
    void poll()
    {
        QTimer::singleShot(5, [this, alive = m_alive] {
            if (!*alive)
                return;
            poll();
            act();
        });
    }

    void act()
    {
        QPointer<QDialog> dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || m_handled.contains(dialog))
            return;
        m_handled << dialog;
        shown << dialog->objectName() + QLatin1Char(':') + dialog->windowTitle();
        if (steps.isEmpty())
            qWarning("no step for %s", qPrintable(dialog->objectName()));
        else
            steps.takeFirst()(*dialog);
        if (dialog && dialog->isVisible())
            dialog->reject();
    }

    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    QList<QPointer<QDialog>> m_handled;
};

} // namespace kvl::test
