#pragma once

#include "ViewApp.h"
#include "Widgets.h"
#include "records/NewEntry.h"
#include "records/RecordCommands.h"

#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPointer>
#include <QTest>

#include <vector>

namespace kvl::test {

// An application folder with one open category "Tools\Hand\Screws" (default fields plus the
// given user fields) holding the given records, open in a record view, and counters of what the
// entry form and the record commands asked of the main window.
class EntryFixture : public ViewApp
{
public:
    explicit EntryFixture(const QStringList &userFields = {}, const QList<QMap<QString, QString>> &records = {})
        : ViewApp(userFields)
    {
        for (const auto &r : records) {
            FieldValues values = entry(r);
            values.removeIf([this](const auto &v) { return rs()->fieldIndex(v.first) < 0; });
            rs()->addNew(values);
        }
        if (rs()->recordCount() > 0)
            rs()->moveFirst();
    }

    EntryFixture(const EntryFixture &) = delete;
    EntryFixture &operator=(const EntryFixture &) = delete;

    // The forms made by form() that are still there.
    ~EntryFixture()
    {
        for (const QPointer<NewEntry> &f : m_forms)
            delete f.data();
    }

    // Counts what the record commands tell the main window.
    void follow(RecordCommands &commands)
    {
        QObject::connect(&commands, &RecordCommands::entryFormOpened, &commands, [this] { ++openedCalls; });
        QObject::connect(&commands, &RecordCommands::entryFormClosed, &commands, [this] { ++closedCalls; });
        QObject::connect(&commands, &RecordCommands::entrySaved, &commands, [this] { ++refreshCalls; });
    }

    // A full record: every default field filled, overridden by the given values.
    static FieldValues entry(const QMap<QString, QString> &values)
    {
        QMap<QString, QString> v{{"Particulars", "Bolt"},
                                 {"Date", "01/02/2024"},
                                 {"Brand", "Acme"},
                                 {"Bin", "B1"},
                                 {"Quantity Measurement", "Number"},
                                 {"Qty Details", "10:2;Keep"},
                                 {"Price List", "12;13;"},
                                 {"Quantity", "4"},
                                 {"Price", "12"},
                                 {"Total", "48"},
                                 {"Picture", "Not Set"}};
        for (auto it = values.begin(); it != values.end(); ++it)
            v[it.key()] = it.value();
        FieldValues out;
        for (auto it = v.begin(); it != v.end(); ++it)
            out.append({it.key(), it.value()});
        return out;
    }

    // The given field of every record, in record order.
    QStringList column(const QString &field)
    {
        QStringList out;
        const int c = rs()->fieldIndex(field);
        for (int r = 0; r < rs()->recordCount(); ++r)
            out << rs()->valueAt(r, c).toString();
        return out;
    }

    // A new entry form on the open table, counted like the record commands' forms. The fixture
    // deletes it at the end unless it is gone by then.
    NewEntry *form(NewEntry::Mode mode = NewEntry::Mode::Add)
    {
        auto *f =
            new NewEntry(ctx(), Adodc1, mode, mode == NewEntry::Mode::Edit ? entryKeyValues(*rs()) : PriceHistoryKey());
        QObject::connect(f, &NewEntry::closedByUser, f, [this] { ++closedCalls; });
        QObject::connect(f, &NewEntry::entrySaved, f, [this] { ++refreshCalls; });
        m_forms.emplace_back(f);
        return f;
    }

    // Shows the form and waits until it can take the focus.
    static bool show(QWidget *w)
    {
        w->show();
        w->activateWindow();
        return QTest::qWaitForWindowActive(w);
    }

    int openedCalls = 0, closedCalls = 0, refreshCalls = 0;

private:
    std::vector<QPointer<NewEntry>> m_forms;
};

// The entry form's field labels and boxes, row 1 on.
inline QList<QLabel *> fieldLabels(const QWidget &form)
{
    return controlArray<QLabel>(form, QStringLiteral("Label1(%1)"), 1);
}

inline QList<QLineEdit *> fieldBoxes(const QWidget &form)
{
    return controlArray<QLineEdit>(form, QStringLiteral("Text1(%1)"), 1);
}

// The entry form's box of the field whose label reads caption; nullptr when there is none.
inline QLineEdit *fieldBox(const QWidget &form, const QString &caption)
{
    const QList<QLabel *> labels = fieldLabels(form);
    for (int i = 0; i < labels.size(); ++i) {
        if (labels[i]->text() == caption)
            return child<QLineEdit>(form, QStringLiteral("Text1(%1)").arg(i + 1));
    }
    return nullptr;
}

} // namespace kvl::test
