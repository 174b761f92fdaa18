#pragma once

#include <QList>
#include <QMetaObject>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QToolButton;

namespace kvl {

class AppContext;
class CodeIndex;
class Database;
class RecordCommands;
class RecordView;

// The scan box of the main window's tool bar: a hand scanner types a code and Enter (or Tab), or
// a person types one; the entry that holds it is shown (its category opened, its row current)
// and the box is ready for the next code at once. What happened is said in the box's own line
// below it, never in a dialog that would take the next scan: an unknown code beeps, says so and
// offers to give the code to the current entry or to a new entry of the open category.
class ScanBox : public QWidget
{
    Q_OBJECT

public:
    ScanBox(AppContext &context, RecordView &view, RecordCommands &commands, CodeIndex &index,
            QWidget *parent = nullptr);
    ~ScanBox() override;

    // Gives the box the keyboard, its text selected, so the next scan replaces it.
    void takeFocus();
    // What the line says now, and whether it tells of a problem (shown in red).
    QString lineText() const;
    bool lineIsProblem() const { return m_problem; }

private:
    void scan();
    void addToCurrentEntry();
    // Opens the entry form to add an entry; the entry it saves gets the code.
    void newEntryWithCode();
    void forgetNewEntry();
    // Gives an entry the code and says how it went: the given text, or why it was refused.
    void give(Database &db, const QString &file, const QString &table, qint64 rowid, const QString &code,
              const std::function<QString()> &given);
    void say(const QString &text, bool problem);

    AppContext &m_ctx;
    RecordView &m_view;
    CodeIndex &m_index;
    QLineEdit *m_box;
    QLabel *m_line;
    QToolButton *m_addToCurrent;
    QToolButton *m_newWithCode;
    RecordCommands &m_commands;
    // While the entry form adds an entry for a scanned code: the code, the rowid of the entry the
    // form added (-1 before it is saved) and the connections that follow the form.
    QString m_codeForNewEntry;
    qint64 m_newEntry = -1;
    QList<QMetaObject::Connection> m_followingForm;
    QString m_unknown; // the unknown code the offers are for
    bool m_problem = false;
};

} // namespace kvl
