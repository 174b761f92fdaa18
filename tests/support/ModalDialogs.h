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

} // namespace kvl::test
