#include "ScanReading.h"

#include "common/KvlError.h"
#include "store/RecordSet.h"
#include "view/RecordView.h"

#include <QEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>

namespace kvl {

namespace {

// Takes Tab in a box that holds text as the end of a scan.
class TabEndsScan : public QObject
{
public:
    TabEndsScan(QLineEdit *box, std::function<void()> scanned) : QObject(box), m_box(box), m_scanned(std::move(scanned))
    {
        box->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_box && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && !m_box->text().trimmed().isEmpty()) {
                m_scanned();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QLineEdit *m_box;
    std::function<void()> m_scanned;
};

// The two known EAN or UPC codes that a text of digits is made of, when a scanner sent them
// without Enter between them; empty otherwise.
QStringList runTogether(CodeIndex &index, const QString &code)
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
            if (index.find(a) && index.find(b))
                return {a, b};
        }
    } catch (const KvlError &) {
        // The look-up failed: the code is reported as unknown.
    }
    return {};
}

} // namespace

void takeScansFrom(QLineEdit *box, std::function<void()> scanned)
{
    QObject::connect(box, &QLineEdit::returnPressed, box, scanned);
    new TabEndsScan(box, std::move(scanned));
}

QString nodeKeyOf(const CodeHolder &holder)
{
    const QFileInfo file(holder.file);
    return (QFileInfo(file.path()).fileName() + file.completeBaseName() + holder.table).toUpper();
}

ScanLookup lookUpScan(CodeIndex &index, const QString &typed)
{
    ScanLookup found;
    const CodeCheck check = checkCode(typed);
    if (!check.ok()) {
        found.problem = check.problem;
        return found;
    }
    found.code = check.code->text;
    try {
        found.holder = index.find(found.code);
    } catch (const KvlError &e) {
        found.problem = QStringLiteral("The codes cannot be read: %1").arg(e.description());
        return found;
    }
    if (found.holder)
        return found;
    // Two codes a scanner sent without Enter between them: never taken for one new code.
    const QStringList parts = runTogether(index, found.code);
    if (!parts.isEmpty()) {
        found.problem = QStringLiteral("Two codes ran together (%1 and %2): scan one at a time.").arg(parts[0], parts[1]);
        return found;
    }
    // A file whose codes could not be read may hold it: the line says so.
    const QStringList &problems = index.problems();
    found.problem = QStringLiteral("No entry holds the code %1.").arg(found.code) +
                    (problems.isEmpty() ? QString() : QLatin1Char(' ') + problems.join(QLatin1Char(' ')));
    found.unknown = true;
    return found;
}

QString showScannedEntry(RecordView &view, const CodeHolder &holder, const QString &code)
{
    try {
        if (view.showEntry(nodeKeyOf(holder), holder.rowid))
            return {};
    } catch (const KvlError &e) {
        return QStringLiteral("%1 cannot be opened: %2").arg(holder.categoryPath(), e.description());
    }
    return QStringLiteral("The entry that held the code %1 is no longer in %2.").arg(code, holder.categoryPath());
}

QString currentText(const RecordSet &records, const QString &field)
{
    const int column = records.fieldIndex(field);
    if (column < 0 || !records.isOpen() || records.isBOF() || records.isEOF())
        return {};
    return records.valueAt(records.currentRow(), column).toString();
}

} // namespace kvl
