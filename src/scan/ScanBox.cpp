#include "ScanBox.h"

#include "CodeStore.h"
#include "common/AppContext.h"
#include "common/KvlError.h"
#include "records/RecordCommands.h"
#include "store/CategoryLayout.h"
#include "store/DataControl.h"
#include "store/Database.h"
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

#include <algorithm>

namespace kvl {

namespace {

// The tree key of the category table that holds a code: main, sub and table, in capitals.
QString nodeKeyOf(const CodeHolder &holder)
{
    const QFileInfo file(holder.file);
    return (QFileInfo(file.path()).fileName() + file.completeBaseName() + holder.table).toUpper();
}

} // namespace

QStringList ScanBox::runTogether(const QString &code)
{
    if (code.size() < 16 || !std::all_of(code.cbegin(), code.cend(), [](QChar c) { return c.isDigit(); }))
        return {};
    try {
        for (const int first : {8, 12, 13}) {
            const QString a = code.left(first);
            const QString b = code.mid(first);
            const CodeCheck checkA = checkCode(a);
            const CodeCheck checkB = checkCode(b);
            if (!checkA.ok() || !checkB.ok() || checkA.code->kind == CodeKind::Code128 ||
                checkB.code->kind == CodeKind::Code128)
                continue;
            if (m_index.find(a) && m_index.find(b))
                return {a, b};
        }
    } catch (const KvlError &) {
        // The look-up failed: the code is reported as unknown.
    }
    return {};
}

ScanBox::ScanBox(AppContext &context, RecordView &view, RecordCommands &commands, CodeIndex &index,
                 QWidget *parent)
    : QWidget(parent), m_ctx(context), m_view(view), m_index(index), m_box(new QLineEdit(this)),
      m_line(new QLabel(this)), m_addToCurrent(new QToolButton(this)), m_newWithCode(new QToolButton(this)),
      m_commands(commands)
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
    m_addToCurrent->setText(QStringLiteral("Add this code to the c&urrent entry")); // Alt+U
    m_addToCurrent->setAutoRaise(true);
    m_addToCurrent->hide();
    m_newWithCode->setObjectName(QStringLiteral("cmdNewWithCode"));
    m_newWithCode->setText(QStringLiteral("New entr&y with this code")); // Alt+Y
    m_newWithCode->setAutoRaise(true);
    m_newWithCode->hide();

    auto *line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(m_line, 1);
    line->addWidget(m_addToCurrent);
    line->addWidget(m_newWithCode);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 2, 6, 2);
    layout->setSpacing(2);
    layout->addWidget(m_box);
    layout->addLayout(line);
    setFixedWidth(m_box->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 64);

    connect(m_box, &QLineEdit::returnPressed, this, &ScanBox::scan);
    connect(m_addToCurrent, &QToolButton::clicked, this, &ScanBox::addToCurrentEntry);
    connect(m_newWithCode, &QToolButton::clicked, this, &ScanBox::newEntryWithCode);
}

ScanBox::~ScanBox()
{
    forgetNewEntry();
}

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
    m_newWithCode->hide();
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
        // Two codes a scanner sent without Enter between them: never offered as one new code.
        const QStringList parts = runTogether(code);
        if (!parts.isEmpty()) {
            say(QStringLiteral("Two codes ran together (%1 and %2): scan one at a time.").arg(parts[0], parts[1]), true);
            return;
        }
        // A file whose codes could not be read may hold it: the line says so.
        const QStringList &problems = m_index.problems();
        say(QStringLiteral("No entry holds the code %1.").arg(code) +
                (problems.isEmpty() ? QString() : QLatin1Char(' ') + problems.join(QLatin1Char(' '))),
            true);
        m_unknown = code;
        const RecordSet *records = m_view.Adodc1->recordSet();
        const bool table = m_view.isOpen() && records->isUpdatable();
        m_addToCurrent->setVisible(table && !records->isBOF() && !records->isEOF());
        m_newWithCode->setVisible(table && m_view.mode() == RecordView::Mode::Browsing);
        return;
    }
    bool shown = false;
    try {
        shown = m_view.showEntry(nodeKeyOf(*holder), holder->rowid);
    } catch (const KvlError &e) {
        // Said in the line like every other outcome, so that no dialog takes the next scan.
        QApplication::beep();
        say(QStringLiteral("%1 cannot be opened: %2").arg(holder->categoryPath(), e.description()), true);
        m_box->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (!shown) {
        QApplication::beep();
        say(QStringLiteral("The entry that held the code %1 is no longer in %2.").arg(code, holder->categoryPath()),
            true);
    } else {
        const QString pack = holder->pack > 1 ? QStringLiteral(" (a pack of %1)").arg(holder->pack) : QString();
        const RecordSet *records = m_view.Adodc1->recordSet();
        const int column = records->fieldIndex(QStringLiteral("Particulars"));
        const QString particulars = column < 0 ? QString() : records->valueAt(records->currentRow(), column).toString();
        say(QStringLiteral("%1%2: \"%3\" in %4").arg(code, pack, particulars, holder->categoryPath()), false);
    }
    m_box->setFocus(Qt::OtherFocusReason);
}

void ScanBox::addToCurrentEntry()
{
    const QString code = m_unknown;
    m_addToCurrent->hide();
    m_newWithCode->hide();
    m_unknown.clear();
    RecordSet *records = m_view.Adodc1->recordSet();
    if (code.isEmpty() || !m_view.isOpen() || !records->isUpdatable() || records->isBOF() || records->isEOF()) {
        say(QStringLiteral("No entry is current: open a category and choose the entry first."), true);
        return;
    }
    const QString file = categoryDatabaseFile(m_ctx.current.categoryDbPath);
    give(m_view.Adodc1->database(), file, records->tableName(), records->rowid(), code, [&] {
        return QStringLiteral("%1 now belongs to \"%2\".")
            .arg(code, records->value(QStringLiteral("Particulars")).toString());
    });
    takeFocus();
}

void ScanBox::give(Database &db, const QString &file, const QString &table, qint64 rowid, const QString &code,
                   const std::function<QString()> &given)
{
    QString problem;
    try {
        problem = m_index.give(db, file, table, rowid, code);
    } catch (const KvlError &e) {
        problem = e.description();
    }
    if (!problem.isEmpty()) {
        QApplication::beep();
        say(problem, true);
    } else {
        say(given(), false);
    }
}

void ScanBox::newEntryWithCode()
{
    const QString code = m_unknown;
    m_addToCurrent->hide();
    m_newWithCode->hide();
    m_unknown.clear();
    forgetNewEntry();
    RecordSet *records = m_view.Adodc1->recordSet();
    if (code.isEmpty() || !m_view.isOpen() || !records->isUpdatable()) {
        say(QStringLiteral("Open the category of the new entry first."), true);
        return;
    }
    m_codeForNewEntry = code;
    const QString file = categoryDatabaseFile(m_ctx.current.categoryDbPath);
    const QString table = records->tableName();
    m_followingForm << connect(records, &RecordSet::rowInserted, this,
                               [this, records](int row) { m_newEntry = records->rowidAt(row); });
    m_followingForm << connect(&m_commands, &RecordCommands::entrySaved, this, [this, file, table] {
        const QString code = m_codeForNewEntry;
        const qint64 rowid = m_newEntry;
        forgetNewEntry();
        if (rowid < 0)
            return;
        try {
            Database db(file);
            give(db, file, table, rowid, code, [&] { return QStringLiteral("The new entry holds the code %1.").arg(code); });
        } catch (const KvlError &e) {
            QApplication::beep();
            say(e.description(), true);
        }
    });
    m_followingForm << connect(&m_commands, &RecordCommands::entryFormClosed, this, &ScanBox::forgetNewEntry);
    say(QStringLiteral("The new entry gets the code %1 when it is saved.").arg(code), false);
    m_commands.onAddMenu();
}

void ScanBox::forgetNewEntry()
{
    for (const QMetaObject::Connection &c : std::as_const(m_followingForm))
        disconnect(c);
    m_followingForm.clear();
    m_codeForNewEntry.clear();
    m_newEntry = -1;
}

} // namespace kvl
