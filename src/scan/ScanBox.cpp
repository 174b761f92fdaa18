#include "ScanBox.h"

#include "CodeStore.h"
#include "common/AppContext.h"
#include "common/KvlError.h"
#include "common/Services.h"
#include "store/CategoryLayout.h"
#include "store/DataControl.h"
#include "store/RecordSet.h"
#include "view/RecordView.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace kvl {

namespace {

// The tree key of the category table that holds a code: main, sub and table, in capitals.
QString nodeKeyOf(const CodeHolder &holder)
{
    const QFileInfo file(holder.file);
    return (QFileInfo(file.path()).fileName() + file.completeBaseName() + holder.table).toUpper();
}

} // namespace

ScanBox::ScanBox(AppContext &context, RecordView &view, CodeIndex &index, QWidget *parent)
    : QWidget(parent), m_ctx(context), m_view(view), m_index(index), m_box(new QLineEdit(this)),
      m_line(new QLabel(this)), m_addToCurrent(new QToolButton(this))
{
    setObjectName(QStringLiteral("ScanBox"));
    m_box->setObjectName(QStringLiteral("txtScan"));
    m_box->setPlaceholderText(QStringLiteral("Scan or type a code (F8)"));
    m_box->setClearButtonEnabled(true);
    m_box->setMinimumWidth(m_box->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 24);
    m_box->installEventFilter(this);
    m_line->setObjectName(QStringLiteral("lblScan"));
    m_line->setTextFormat(Qt::PlainText);
    // The line never widens the box: a long message is cut at its edge, and its whole text is the
    // line's tool tip.
    m_line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_line->setMinimumWidth(1);
    m_addToCurrent->setObjectName(QStringLiteral("cmdAddCode"));
    m_addToCurrent->setText(QStringLiteral("Add this code to the current entry"));
    m_addToCurrent->setAutoRaise(true);
    m_addToCurrent->hide();

    auto *line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(m_line, 1);
    line->addWidget(m_addToCurrent);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 2, 6, 2);
    layout->setSpacing(2);
    layout->addWidget(m_box);
    layout->addLayout(line);
    setFixedWidth(m_box->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 64);

    connect(m_box, &QLineEdit::returnPressed, this, &ScanBox::scan);
    connect(m_addToCurrent, &QToolButton::clicked, this, &ScanBox::addToCurrentEntry);
}

ScanBox::~ScanBox() = default;

void ScanBox::takeFocus()
{
    m_box->setFocus(Qt::ShortcutFocusReason);
    m_box->selectAll();
}

QString ScanBox::lineText() const
{
    return m_line->text();
}

bool ScanBox::eventFilter(QObject *watched, QEvent *event)
{
    // A scanner set to end its codes with Tab: the code is taken, and the box keeps the focus.
    if (watched == m_box && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && !m_box->text().trimmed().isEmpty()) {
            scan();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ScanBox::say(const QString &text, bool problem)
{
    m_problem = problem;
    m_line->setText(text);
    m_line->setToolTip(text);
    m_line->setStyleSheet(problem ? QStringLiteral("color: #c00000;") : QString());
}

void ScanBox::scan()
{
    const QString typed = m_box->text().trimmed();
    m_box->clear();
    m_box->setFocus(Qt::OtherFocusReason);
    m_addToCurrent->hide();
    m_unknown.clear();
    if (typed.isEmpty())
        return; // an Enter on its own, or the line feed after a scanner's Enter
    const CodeCheck check = checkCode(typed);
    if (!check.ok()) {
        QApplication::beep();
        say(check.problem, true);
        return;
    }
    const QString &code = check.code->text;
    std::optional<CodeHolder> holder;
    try {
        holder = m_index.find(code);
    } catch (const KvlError &e) {
        QApplication::beep();
        say(QStringLiteral("The codes cannot be read: %1").arg(e.description()), true);
        return;
    }
    if (!holder) {
        QApplication::beep();
        say(QStringLiteral("No entry holds the code %1.").arg(code), true);
        m_unknown = code;
        m_addToCurrent->setVisible(m_view.isOpen() && m_view.Adodc1->recordSet()->isUpdatable() &&
                                   !m_view.Adodc1->recordSet()->isBOF() && !m_view.Adodc1->recordSet()->isEOF());
        return;
    }
    bool shown = false;
    try {
        shown = m_view.showEntry(nodeKeyOf(*holder), holder->rowid);
    } catch (const KvlError &e) {
        m_ctx.services().errorReport(e);
    }
    if (!shown) {
        QApplication::beep();
        say(QStringLiteral("The entry that held the code %1 is no longer in %2.").arg(code, holder->categoryPath()),
            true);
    } else {
        const QString pack = holder->pack > 1 ? QStringLiteral(" (a pack of %1)").arg(holder->pack) : QString();
        const QString particulars = m_view.Adodc1->recordSet()->value(QStringLiteral("Particulars")).toString();
        say(QStringLiteral("%1%2: \"%3\" in %4").arg(code, pack, particulars, holder->categoryPath()), false);
    }
    m_box->setFocus(Qt::OtherFocusReason);
}

void ScanBox::addToCurrentEntry()
{
    const QString code = m_unknown;
    m_addToCurrent->hide();
    m_unknown.clear();
    RecordSet *records = m_view.Adodc1->recordSet();
    if (code.isEmpty() || !m_view.isOpen() || !records->isUpdatable() || records->isBOF() || records->isEOF()) {
        say(QStringLiteral("No entry is current: open a category and choose the entry first."), true);
        return;
    }
    QString problem;
    try {
        const QString file = categoryDatabaseFile(m_ctx.current.categoryDbPath);
        problem = m_index.give(m_view.Adodc1->database(), file, records->tableName(), records->rowid(), code);
    } catch (const KvlError &e) {
        problem = e.description();
    }
    if (!problem.isEmpty()) {
        QApplication::beep();
        say(problem, true);
    } else {
        say(QStringLiteral("%1 now belongs to \"%2\".").arg(code, records->value(QStringLiteral("Particulars")).toString()),
            false);
    }
    takeFocus();
}

} // namespace kvl
