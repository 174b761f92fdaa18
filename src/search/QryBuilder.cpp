/*
 * Runs the "Search" dialog: criteria are held in two parallel list widgets, FldList for fields and
 * ValList for values, whose rows must match index for index, and ListFlds holds the fields to
 * display. The constructor builds the widgets, then loadSaved fills both combos with the open
 * category's fields, restores the last criteria and the three field sets from files in the data
 * folder, and removes any names the category lacks. Every button handler except Cancel runs inside
 * runCommand with the services. onOK builds a SearchQuery from the criteria, asks the record view
 * to enter search mode, and writes the criteria back only when entries were found.
 */
#include "QryBuilder.h"

#include "FrmCV.h"
#include "SearchQuery.h"
#include "common/AppContext.h"
#include "common/KvlError.h"
#include "common/Services.h"
#include "common/Validation.h"
#include "store/DataControl.h"
#include "view/RecordView.h"
#include "view/SortFields.h"

#include <QAction>
#include <QComboBox>
#include <QCursor>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace kvl {

namespace {

// Picking this field in Combo1 fills in today's date as dd/MM/yyyy, and onAdd checks its value
// with checkDate.
const QString dateField = QStringLiteral("Date");

// Used for the duplicate checks in onAdd and onShow and for reading out the display list.
QStringList itemsOf(const QListWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

// A failure of the engine to find a name of the query.
bool isUnknownName(const KvlError &e)
{
    // Recognised only by the engine's message text, for example a criterion naming a field that
    // the table does not have.
    return e.description().contains(QLatin1String("no such column"), Qt::CaseInsensitive);
}

} // namespace

QryBuilder::QryBuilder(AppContext &context, RecordView &view, QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), m_ctx(context), m_view(view)
{
    setObjectName(QStringLiteral("QryBuilder"));
    setWindowTitle(QStringLiteral("Search"));
    setModal(true);
    // buildScreen must come first because loadSaved fills the widgets it creates.
    buildScreen();
    loadSaved();
}

void QryBuilder::buildScreen()
{
    auto button = [this](const char *name, const QString &caption, bool bold = false) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        // No button takes Enter automatically, so Enter reaches CmdOK, which is made the only
        // default button below.
        b->setAutoDefault(false);
        if (bold) {
            QFont f = b->font();
            f.setBold(true);
            b->setFont(f);
        }
        return b;
    };
    auto list = [this](const char *name) {
        auto *l = new QListWidget(this);
        l->setObjectName(QString::fromLatin1(name));
        // With single selection, the current row is the one row that Delete, Change and Hide act
        // on.
        l->setSelectionMode(QAbstractItemView::SingleSelection);
        return l;
    };

    FldList = list("FldList");
    ValList = list("ValList");
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    TxtVal = new QLineEdit(this);
    TxtVal->setObjectName(QStringLiteral("TxtVal"));
    CmdAdd = button("CmdAdd", QStringLiteral("&Add"), true);
    CmdDelete = button("CmdDelete", QStringLiteral("Delete"));
    CmdClear = button("CmdClear", QStringLiteral("Clear"));
    CmdChange = button("CmdChange", QStringLiteral("&Change"));
    ListFlds = list("ListFlds");
    Combo2 = new QComboBox(this);
    Combo2->setObjectName(QStringLiteral("Combo2"));
    CmdShow = button("CmdShow", QStringLiteral("&Show"));
    CmdHide = button("CmdHide", QStringLiteral("&Hide"));
    CmdLoad = button("CmdLoad", QStringLiteral("Load"), true);
    CmdSave = button("CmdSave", QStringLiteral("Save"), true);
    for (QPushButton *b : {CmdLoad, CmdSave}) {
        QFont f = b->font();
        f.setUnderline(true);
        b->setFont(f);
    }
    CmdOK = button("CmdOK", QStringLiteral("OK"));
    CmdOK->setDefault(true);
    CmdCancel = button("CmdCancel", QStringLiteral("Cancel"));

    mnuLoad = new QMenu(QStringLiteral("&Load"), this);
    mnuLoad->setObjectName(QStringLiteral("mnuLoad"));
    mnuSave = new QMenu(QStringLiteral("&Save"), this);
    mnuSave->setObjectName(QStringLiteral("mnuSave"));
    // Each action captures its own n from 1 to 3, which loadSet and saveSet turn into the index n
    // - 1 of m_sets.
    for (int n = 1; n <= 3; ++n) {
        QAction *load = mnuLoad->addAction(QStringLiteral("&Set%1").arg(n));
        load->setObjectName(QStringLiteral("mnuLSet%1").arg(n));
        connect(load, &QAction::triggered, this, [this, n] { loadSet(n); });
        mnuLSet << load;
        QAction *save = mnuSave->addAction(QStringLiteral("&Set%1").arg(n));
        save->setObjectName(QStringLiteral("mnuSSet%1").arg(n));
        connect(save, &QAction::triggered, this, [this, n] { saveSet(n); });
        mnuSSet << save;
    }

    // Criteria: fields and values side by side, selected in step.
    auto *fieldsFrame = new QGroupBox(QStringLiteral("Fields"), this);
    (new QVBoxLayout(fieldsFrame))->addWidget(FldList);
    auto *valuesFrame = new QGroupBox(QStringLiteral("Values"), this);
    (new QVBoxLayout(valuesFrame))->addWidget(ValList);
    auto *criteria = new QGridLayout;
    criteria->addWidget(fieldsFrame, 0, 0, 1, 2);
    criteria->addWidget(valuesFrame, 0, 2, 1, 2);
    criteria->addWidget(new QLabel(QStringLiteral("Field List :"), this), 1, 0);
    criteria->addWidget(Combo1, 1, 1);
    criteria->addWidget(new QLabel(QStringLiteral("Value : "), this), 1, 2);
    criteria->addWidget(TxtVal, 1, 3);
    auto *criteriaButtons = new QHBoxLayout;
    for (QPushButton *b : {CmdAdd, CmdDelete, CmdClear, CmdChange})
        criteriaButtons->addWidget(b);
    criteria->addLayout(criteriaButtons, 2, 0, 1, 4);

    auto *displayFrame = new QGroupBox(QStringLiteral("Add Fields to Display"), this);
    auto *display = new QGridLayout(displayFrame);
    display->addWidget(ListFlds, 0, 0, 5, 1);
    display->addWidget(Combo2, 0, 1);
    display->addWidget(CmdShow, 1, 1);
    display->addWidget(CmdHide, 2, 1);
    auto *sets = new QHBoxLayout;
    sets->addWidget(CmdLoad);
    sets->addWidget(CmdSave);
    display->addLayout(sets, 3, 1);
    display->setRowStretch(4, 1);

    auto *okCancel = new QHBoxLayout;
    okCancel->addStretch();
    okCancel->addWidget(CmdOK);
    okCancel->addWidget(CmdCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(criteria, 3);
    layout->addWidget(displayFrame, 2);
    layout->addLayout(okCancel);
    resize(560, 520);

    // The two criteria lists select in step.
    const auto inStep = [](QListWidget *from, QListWidget *to) {
        connect(from, &QListWidget::currentRowChanged, to, [to](int row) {
            // The guard stops the two connections from echoing without end: selecting row 2 in
            // FldList sets row 2 in ValList, whose signal finds FldList already at row 2 and does
            // nothing.
            if (to->currentRow() != row)
                to->setCurrentRow(row);
        });
    };
    inStep(FldList, ValList);
    inStep(ValList, FldList);
    connect(Combo1, &QComboBox::currentTextChanged, this, [this](const QString &field) {
        // Only choosing Date fills the value box; moving to another field leaves the text as it
        // was.
        if (field == dateField)
            TxtVal->setText(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    });

    auto wire = [this](QPushButton *b, void (QryBuilder::*handler)()) {
        // The member pointer is captured by value, so each button keeps its own handler.
        connect(b, &QPushButton::clicked, this, [this, handler] { runCommand(m_ctx.services(), [&] { (this->*handler)(); }); });
    };
    wire(CmdAdd, &QryBuilder::onAdd);
    wire(CmdDelete, &QryBuilder::onDelete);
    wire(CmdClear, &QryBuilder::onClear);
    wire(CmdChange, &QryBuilder::onChange);
    wire(CmdShow, &QryBuilder::onShow);
    wire(CmdHide, &QryBuilder::onHide);
    wire(CmdOK, &QryBuilder::onOK);
    // Cancel closes the dialog directly, without runCommand.
    connect(CmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The menus pop up at the mouse position rather than under the button.
    connect(CmdLoad, &QPushButton::clicked, this, [this] { mnuLoad->exec(QCursor::pos()); });
    connect(CmdSave, &QPushButton::clicked, this, [this] { mnuSave->exec(QCursor::pos()); });
}

QString QryBuilder::queriesFile() const
{
    return m_ctx.paths().dataFolder() + QStringLiteral("/Qrs.qrs");
}

QString QryBuilder::setsFile() const
{
    return m_ctx.paths().dataFolder() + QStringLiteral("/Sets.set");
}

void QryBuilder::message(const QString &text, const QString &title)
{
    m_ctx.services().message(text, title, MsgIcon::Exclamation, MsgButtons::Ok);
}

// The screen opens with the fields of the open category, the last criteria, the field sets and
// Set1 as the display list; names the category lacks are left out. A failure is reported and
// the steps after it are skipped.
void QryBuilder::loadSaved()
{
    runCommand(m_ctx.services(), [this] {
        // The order matters: the combos are filled first, the saved criteria and Set1 (m_sets[0])
        // are restored next, and CheckandRemove runs last so it prunes whatever was restored.
        addFieldstoCombo();
        for (const Criterion &c : readQueries(queriesFile()))
            appendCriterion(c);
        m_sets = readSets(setsFile());
        if (!m_sets[0].isEmpty())
            displaySets(m_sets[0]);
        CheckandRemove();
    });
}

void QryBuilder::addFieldstoCombo()
{
    // Both combos offer the same list: the open category's field names after sortableFields has
    // filtered them.
    const QStringList fields = sortableFields(m_ctx.current.fieldNames);
    for (QComboBox *combo : {Combo1, Combo2}) {
        combo->clear();
        combo->addItems(fields);
        if (combo->count() > 0)
            combo->setCurrentIndex(0);
    }
    // Sets the date directly when the first field listed is Date.
    if (Combo1->currentText() == dateField)
        TxtVal->setText(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
}

void QryBuilder::appendCriterion(const Criterion &criterion)
{
    // Adding to both lists together keeps a field and its value at the same row.
    FldList->addItem(criterion.field);
    ValList->addItem(criterion.value);
}

void QryBuilder::displaySets(const QStringList &set)
{
    ListFlds->addItems(set);
}

void QryBuilder::CheckandRemove()
{
    const QStringList &names = m_ctx.current.fieldNames;
    // The walk runs backwards so each takeItem leaves the rows still to be visited where they
    // were. The match is case-sensitive, so "brand" is removed when the category has "Brand". A
    // criterion is removed from both lists at once so they stay aligned.
    for (int i = FldList->count() - 1; i >= 0; --i) {
        if (!names.contains(FldList->item(i)->text())) {
            delete FldList->takeItem(i);
            delete ValList->takeItem(i);
        }
    }
    for (int i = ListFlds->count() - 1; i >= 0; --i)
        if (!names.contains(ListFlds->item(i)->text()))
            delete ListFlds->takeItem(i);
}

Criteria QryBuilder::criteria() const
{
    Criteria list;
    for (int i = 0; i < FldList->count(); ++i)
        list.append({FldList->item(i)->text(), ValList->item(i) ? ValList->item(i)->text() : QString()});
    return list;
}

QStringList QryBuilder::displayFields() const
{
    return itemsOf(ListFlds);
}

void QryBuilder::onAdd()
{
    const QString field = Combo1->currentText();
    const QString value = TxtVal->text();
    // The checks run in order: a blank value, an invalid date, then a field that is already
    // listed, so each field appears at most once in the criteria.
    if (value.isEmpty()) {
        message(QStringLiteral("You can't have a blank value."), QStringLiteral("Invalid value"));
        TxtVal->setFocus();
        return;
    }
    if (field == dateField && !checkDate(value, m_ctx.services()))
        return;
    if (itemsOf(FldList).contains(field)) {
        message(QStringLiteral("You have already specified the value for this field."),
                QStringLiteral("Field Value Specified"));
        return;
    }
    appendCriterion({field, value});
}

// After a removal no item is chosen: the list would otherwise make the next one current, and a
// second Delete or Change would act on an item the user never picked.
void QryBuilder::selectNothing(std::initializer_list<QListWidget *> lists)
{
    for (QListWidget *list : lists) {
        // Setting row -1 also reaches the twin list through the in-step connections.
        list->setCurrentRow(-1);
        list->clearSelection();
    }
}

void QryBuilder::onDelete()
{
    const int row = FldList->currentRow();
    // A row counts only when it is both current and selected, so a current row without a selection
    // is refused.
    if (row < 0 || !FldList->item(row)->isSelected()) {
        message(QStringLiteral("No item selected."), QStringLiteral("No Selection"));
        return;
    }
    // The same row comes out of both lists, so the remaining criteria stay paired.
    delete FldList->takeItem(row);
    delete ValList->takeItem(row);
    selectNothing({FldList, ValList});
}

void QryBuilder::onClear()
{
    if (FldList->count() == 0) {
        message(QStringLiteral("No entries to delete."), QStringLiteral("Empty"));
        return;
    }
    FldList->clear();
    ValList->clear();
}

void QryBuilder::onChange()
{
    if (FldList->count() == 0) {
        message(QStringLiteral("No entries to edit."), QStringLiteral("Empty"));
        return;
    }
    const int row = FldList->currentRow();
    if (row < 0 || !FldList->item(row)->isSelected()) {
        message(QStringLiteral("No entry selected to edit."), QStringLiteral("No Entry Selected"));
        return;
    }
    // FrmCV is given the current value and whether the field is Date; the value changes only when
    // that dialog is accepted.
    FrmCV cv(m_ctx.services(), ValList->item(row)->text(), FldList->item(row)->text() == dateField, this);
    if (cv.exec() == QDialog::Accepted)
        ValList->item(row)->setText(cv.value());
}

void QryBuilder::onShow()
{
    const QString field = Combo2->currentText();
    // An empty text means the category offered no fields.
    if (field.isEmpty())
        return;
    if (itemsOf(ListFlds).contains(field)) {
        message(QStringLiteral("This field is already there in the list."), QStringLiteral("Field Already There"));
        return;
    }
    ListFlds->addItem(field);
}

void QryBuilder::onHide()
{
    const int row = ListFlds->currentRow();
    if (row < 0 || !ListFlds->item(row)->isSelected()) {
        message(QStringLiteral("No Field is selected to delete."), QStringLiteral("No Field Selected"));
        return;
    }
    delete ListFlds->takeItem(row);
    selectNothing({ListFlds});
}

void QryBuilder::loadSet(int n)
{
    ListFlds->clear();
    // The list is replaced, not merged, and then pruned of names the open category lacks.
    displaySets(m_sets[size_t(n - 1)]);
    CheckandRemove();
}

// The set takes the display list and the file is rewritten; the sets in memory change only when
// the file was written, so they stay as they are on disk.
void QryBuilder::saveSet(int n)
{
    runCommand(m_ctx.services(), [this, n] {
        // Changes go to a copy, so m_sets is untouched if writeSets throws.
        FieldSets changed = m_sets;
        changed[size_t(n - 1)] = displayFields();
        writeSets(setsFile(), changed);
        m_sets = changed;
    });
}

void QryBuilder::onOK()
{
    const Criteria list = criteria();
    if (list.isEmpty()) {
        message(QStringLiteral("All Parameters are not provided."), QStringLiteral("Required Parameters Missing"));
        return;
    }
    const QStringList display = displayFields();
    const SearchQuery query = buildSearchQuery(m_ctx.current.categoryTable, list, display);

    // Search mode shows only the display fields (and the picture) when some are chosen; a query
    // that fails or finds nothing leaves the whole table shown.
    bool found = false;
    try {
        // enterSearch reports whether any entry matched; on an error the dialog stays open with
        // the criteria as entered.
        found = m_view.enterSearch(query.sql, query.values, display);
    } catch (const KvlError &e) {
        if (isUnknownName(e))
            message(QStringLiteral("Problem searching with this field."), QStringLiteral("Problem in Search"));
        else
            m_ctx.services().errorReport(e);
        return;
    }
    if (!found) {
        message(QStringLiteral("No Records Found meeting your criteria."), QStringLiteral("Nothing Found"));
        return;
    }
    try {
        // A failure to save is reported, but the dialog still closes because the search results
        // are already on view.
        writeQueries(queriesFile(), list);
    } catch (const KvlError &e) {
        m_ctx.services().errorReport(e);
    }
    accept();
}

void QryBuilder::keyPressEvent(QKeyEvent *event)
{
    // Esc does nothing here: the screen closes through Cancel, OK or its close box.
    if (event->key() == Qt::Key_Escape) {
        // Accepting the event keeps QDialog's own Esc handling, which would reject the dialog,
        // from running.
        event->accept();
        return;
    }
    // Every other key, including Enter for the default OK button, gets QDialog's usual handling.
    QDialog::keyPressEvent(event);
}

} // namespace kvl
