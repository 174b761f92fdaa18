/*
 * Takes a code from a scanner or the keyboard and shows the entry that holds it; all outcomes are
 * reported in the line below the box through say(). When a code is unknown, it is kept in
 * m_unknown and two buttons are shown: one gives the code to the current row at once, the other
 * opens the entry form. For the new entry, newEntryWithCode() connects to the record set's
 * rowInserted and to RecordCommands' entrySaved and entryFormClosed. Saving then gives the code to
 * the inserted row, and forgetNewEntry() drops these connections and the pending code.
 */
#include "ScanBox.h"

#include "CodeStore.h"
#include "ScanReading.h"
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
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>


namespace kvl {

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
    // The box is at least 24 digit-widths wide, and the whole widget is fixed at 64 digit-widths
    // (below).
    m_box->setMinimumWidth(m_box->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 24);
    m_line->setObjectName(QStringLiteral("lblScan"));
    m_line->setTextFormat(Qt::PlainText);
    // The line never widens the box: a long message is cut at its edge, and its whole text is the
    // line's tool tip.
    m_line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_line->setMinimumWidth(1);
    m_addToCurrent->setObjectName(QStringLiteral("cmdAddCode"));
    m_addToCurrent->setText(QStringLiteral("Add this code to the c&urrent entry")); // Alt+U
    m_addToCurrent->setAutoRaise(true);
    // Both offers stay hidden until a scan finds an unknown code.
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

    // scan() is the action the box runs for each code it takes.
    takeScansFrom(m_box, [this] { scan(); });
    connect(m_addToCurrent, &QToolButton::clicked, this, &ScanBox::addToCurrentEntry);
    connect(m_newWithCode, &QToolButton::clicked, this, &ScanBox::newEntryWithCode);
}

ScanBox::~ScanBox()
{
    // Drops any pending new-entry code and its connections together with the box.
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

void ScanBox::say(const QString &text, bool problem)
{
    // Stored so that lineIsProblem() can report it; a problem is shown in red.
    m_problem = problem;
    m_line->setText(text);
    m_line->setToolTip(text);
    m_line->setStyleSheet(problem ? QStringLiteral("color: #c00000;") : QString());
}

void ScanBox::scan()
{
    const QString typed = m_box->text().trimmed();
    // The box is emptied before the lookup so the next scan starts clean. The old offers and the
    // old unknown code are dropped, so an offer never outlasts the scan it was made for.
    m_box->clear();
    m_box->setFocus(Qt::OtherFocusReason);
    m_addToCurrent->hide();
    m_newWithCode->hide();
    m_unknown.clear();
    if (typed.isEmpty())
        return; // an Enter on its own, or the line feed after a scanner's Enter
    const ScanLookup found = lookUpScan(m_index, typed);
    if (!found.holder) {
        QApplication::beep();
        say(found.problem, true);
        // Offers are made only for a code that is unknown; any other problem is just reported.
        if (!found.unknown)
            return;
        m_unknown = found.code;
        const RecordSet *records = m_view.Adodc1->recordSet();
        // Adding to the current entry needs an open, updatable table with a row current (neither
        // BOF nor EOF). A new entry can only be started while the view is browsing.
        const bool table = m_view.isOpen() && records->isUpdatable();
        m_addToCurrent->setVisible(table && !records->isBOF() && !records->isEOF());
        m_newWithCode->setVisible(table && m_view.mode() == RecordView::Mode::Browsing);
        return;
    }
    const CodeHolder &holder = *found.holder;
    // showScannedEntry returns an empty text when the entry was shown.
    if (const QString problem = showScannedEntry(m_view, holder, found.code); !problem.isEmpty()) {
        // Said in the line like every other outcome, so that no dialog takes the next scan.
        QApplication::beep();
        say(problem, true);
    } else {
        // With pack 6 and code X, the line reads: X (a pack of 6): "Particulars of the current
        // row" in the category path.
        const QString pack = holder.pack > 1 ? QStringLiteral(" (a pack of %1)").arg(holder.pack) : QString();
        say(QStringLiteral("%1%2: \"%3\" in %4")
                .arg(found.code, pack, currentText(*m_view.Adodc1->recordSet(), QStringLiteral("Particulars")),
                     holder.categoryPath()),
            false);
    }
    // Focus is set again because showing the entry may have moved it.
    m_box->setFocus(Qt::OtherFocusReason);
}

void ScanBox::addToCurrentEntry()
{
    // The code is taken and the offers are cleared first. The current row is checked again because
    // it may have changed since the button was shown.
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
    // The success text is built only after the code has been given, from the row's Particulars at
    // that time.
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
    // Drops any earlier pending code, so only the last request follows the form.
    forgetNewEntry();
    RecordSet *records = m_view.Adodc1->recordSet();
    if (code.isEmpty() || !m_view.isOpen() || !records->isUpdatable()) {
        say(QStringLiteral("Open the category of the new entry first."), true);
        return;
    }
    m_codeForNewEntry = code;
    const QString file = categoryDatabaseFile(m_ctx.current.categoryDbPath);
    const QString table = records->tableName();
    // The file and table are captured now, so the code goes to the category that was open when the
    // button was pressed. The connections are made before onAddMenu opens the form, so the
    // inserted row is seen.
    m_followingForm << connect(records, &RecordSet::rowInserted, this,
                               [this, records](int row) { m_newEntry = records->rowidAt(row); });
    m_followingForm << connect(&m_commands, &RecordCommands::entrySaved, this, [this, file, table] {
        // These values are copied before forgetNewEntry() clears them.
        const QString code = m_codeForNewEntry;
        const qint64 rowid = m_newEntry;
        forgetNewEntry();
        // If the form saved no inserted row, nothing is given.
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
    // Closing the form without saving drops the pending code.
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
    // -1 marks that no inserted row is known.
    m_newEntry = -1;
}

} // namespace kvl
