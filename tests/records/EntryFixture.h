#pragma once

#include "CategoryApp.h"
#include "records/NewEntry.h"
#include "records/RecordHooks.h"

#include <QLineEdit>
#include <QMap>
#include <QTest>

namespace kvl::test {

// An application folder with one open category "Tools\Hand\Screws" (default fields plus the
// given user fields) holding the given records, the record view's data control on its table, and
// main-window hooks that count what they were asked.
class EntryFixture : public CategoryApp
{
public:
    explicit EntryFixture(const QStringList &userFields = {}, const QList<QMap<QString, QString>> &records = {})
        : CategoryApp(userFields)
    {
        for (const auto &r : records) {
            FieldValues values = entry(r);
            values.removeIf([this](const auto &v) { return rs()->fieldIndex(v.first) < 0; });
            rs()->addNew(values);
        }
        if (rs()->recordCount() > 0)
            rs()->moveFirst();

        hooks.displayAll = [this] {
            ++displayAllCalls;
            ctx().flags.fieldsHidden = false;
            Adodc1.openRecordset(QStringLiteral("Screws"));
        };
        hooks.enableControlPad = [this](bool on) { padCalls << on; };
        hooks.showGrid = [this] { ++showGridCalls; };
        hooks.focusTree = [this] { ++focusTreeCalls; };
        hooks.reselectNode = [this] { ++reselectCalls; };
        hooks.refreshView = [this] { ++refreshCalls; };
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

    NewEntry *form(const QString &mode = NewEntry::ADD)
    {
        auto *f = new NewEntry(ctx(), Adodc1, mode, hooks);
        return f;
    }

    // Shows the form and waits until it can take the focus.
    static bool show(QWidget *w)
    {
        w->show();
        w->activateWindow();
        return QTest::qWaitForWindowActive(w);
    }

    RecordViewHooks hooks;
    int displayAllCalls = 0, showGridCalls = 0, focusTreeCalls = 0, reselectCalls = 0, refreshCalls = 0;
    QList<bool> padCalls;
};

} // namespace kvl::test
