/*
 * Each text box gets at most one BoxRules child, an event filter that holds the box's key filter
 * and leave rule; every install function finds or creates it and then sets one of the two. Refused
 * key presses are swallowed, and a focus loss to another control runs the leave rule, with the
 * date check going through the event loop.
 */
#include "common/KeyFilters.h"

#include "common/BoxChecks.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

namespace kvl {

namespace {

// The filter and the leave rule of one box: an event filter that lives as the box's child.
class BoxRules : public QObject
{
    Q_OBJECT

public:
    static BoxRules *of(QLineEdit *box)
    {
        // Only direct children are searched; finding the existing one is what makes a second
        // install replace the earlier filter or rule instead of adding another.
        if (auto *rules = box->findChild<BoxRules *>(QString(), Qt::FindDirectChildrenOnly))
            return rules;
        return new BoxRules(box);
    }

    void setKeyFilter(KeyFilter filter)
    {
        // Text typed through an input method would not pass the filter.
        if (filter != KeyFilter::None)
            m_box->setAttribute(Qt::WA_InputMethodEnabled, false);
        else if (m_filter != KeyFilter::None)
            m_box->setAttribute(Qt::WA_InputMethodEnabled, true);
        // Stored after the checks above, which need the previous filter to know whether this
        // object had turned input methods off.
        m_filter = filter;
    }

    void setLeaveRule(LeaveRule rule, Services *services)
    {
        m_rule = rule;
        m_services = services;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_box)
            return false;
        if (event->type() == QEvent::KeyPress && m_filter != KeyFilter::None) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if (!passesKeyFilter(m_filter, {key->key(), key->modifiers(), key->text()}))
                return true; // discarded before the box sees it
        } else if (event->type() == QEvent::FocusOut) {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                left();
        }
        return false;
    }

private:
    explicit BoxRules(QLineEdit *box) : QObject(box), m_box(box) { box->installEventFilter(this); }

    void left()
    {
        switch (m_rule) {
        case LeaveRule::None:
            break;
        case LeaveRule::CompletePrice: {
            const QString price = completePrice(m_box->text());
            if (price != m_box->text())
                m_box->setText(price);
            break;
        }
        case LeaveRule::CheckDate:
            // A zero timer with this as its context runs the check after the focus change
            // completes, and drops it if the rules go away with the box first.
            QTimer::singleShot(0, this, &BoxRules::checkDate);
            break;
        }
    }

    void checkDate()
    {
        // m_checking stops a second check when the message box takes the focus and the box loses
        // it again; the rule and the visibility are read anew because the wait may have changed
        // them.
        if (m_checking || m_rule != LeaveRule::CheckDate || !m_services || !m_box->isVisible())
            return;
        m_checking = true;
        checkDateBox(m_box, *m_services);
        m_checking = false;
    }

    QLineEdit *m_box;
    KeyFilter m_filter = KeyFilter::None;
    LeaveRule m_rule = LeaveRule::None;
    Services *m_services = nullptr;
    bool m_checking = false; // the date message is showing
};

} // namespace

void installKeyFilter(QLineEdit *box, KeyFilter filter)
{
    BoxRules::of(box)->setKeyFilter(filter);
    if (filter == KeyFilter::Date)
        box->setMaxLength(DateLength);
}

void installNumberFilter(QLineEdit *box)
{
    installKeyFilter(box, KeyFilter::Number);
}

void installDateFilter(QLineEdit *box)
{
    installKeyFilter(box, KeyFilter::Date);
}

void installLeaveRule(QLineEdit *box, LeaveRule rule, Services &services)
{
    BoxRules::of(box)->setLeaveRule(rule, &services);
}

void installPriceCompletion(QLineEdit *box)
{
    // No services are kept: completing a price shows nothing, and checkDate returns at once
    // without them.
    BoxRules::of(box)->setLeaveRule(LeaveRule::CompletePrice, nullptr);
}

void installDateCheck(QLineEdit *box, Services &services)
{
    installLeaveRule(box, LeaveRule::CheckDate, services);
}

void installFieldRules(QLineEdit *box, QStringView label, Services &services)
{
    installKeyFilter(box, keyFilterForField(label));
    installLeaveRule(box, leaveRuleForField(label), services);
}

} // namespace kvl

#include "KeyFilters.moc"
