/*
 * The Search dialog: the user picks a field and types a value, and a walk over every category
 * database under the data folder lists the matching rows. Rows appear as each database finishes,
 * not only at the end. onSearch checks the value, clears the list and the skipped-file list, and
 * disables the controls. It then runs the walk inside runCommand. runWalk pairs a ValueSearch with
 * a ProgressBarFeedback whose per-database callback appends the rows not yet shown. searchEachDB
 * and searchAll run the same walk over one database or one main category folder, adding to
 * whatever the list already holds. setCriterion narrows the field choice to the one field a caller
 * gives.
 */
#include "QryBuilder2.h"

#include "WalkFeedback.h"
#include "common/AppContext.h"
#include "common/BoxChecks.h"
#include "common/KvlError.h"
#include "common/Services.h"

#include <QComboBox>
#include <QDate>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kvl {

namespace {

// Minimum width of the result list; setUpControls derives every column width from the list's
// actual width.
constexpr int listWidth = 640;

} // namespace

QryBuilder2::QryBuilder2(AppContext &context, QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_ctx(context)
{
    setObjectName(QStringLiteral("QryBuilder2"));
    setWindowTitle(QStringLiteral("Search"));
    setModal(true);

    Frame1 = new QGroupBox(QStringLiteral("Search Criteria"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Label1 = new QLabel(QStringLiteral("Select Field :"), Frame1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Combo1 = new QComboBox(Frame1);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setMinimumWidth(160);
    Label2 = new QLabel(QStringLiteral("Enter Value : "), Frame1);
    Label2->setObjectName(QStringLiteral("Label2"));
    TxtVal = new QLineEdit(Frame1);
    TxtVal->setObjectName(QStringLiteral("TxtVal"));
    TxtVal->setMinimumWidth(220);
    CmdSearch = new QPushButton(QStringLiteral("&Search"), Frame1);
    CmdSearch->setObjectName(QStringLiteral("CmdSearch"));
    QFont bold = CmdSearch->font();
    bold.setBold(true);
    CmdSearch->setFont(bold);
    auto *criteria = new QHBoxLayout(Frame1);
    criteria->addWidget(Label1);
    criteria->addWidget(Combo1);
    criteria->addSpacing(12);
    criteria->addWidget(Label2);
    criteria->addWidget(TxtVal, 1);
    criteria->addSpacing(12);
    criteria->addWidget(CmdSearch);

    Frame2 = new QGroupBox(QStringLiteral("Search Results"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    LV = new QTreeWidget(Frame2);
    LV->setObjectName(QStringLiteral("LV"));
    LV->setRootIsDecorated(false);
    LV->setUniformRowHeights(true);
    LV->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The scroll bar is always on because the eight columns, each a quarter of the list wide, add
    // up to twice its width.
    LV->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Without this the last column would stretch to fill the list and undo the fixed quarter
    // widths.
    LV->header()->setStretchLastSection(false);
    LV->setMinimumWidth(listWidth);
    LV->setFixedHeight(260);
    PrgSearch = new QProgressBar(Frame2);
    PrgSearch->setObjectName(QStringLiteral("PrgSearch"));
    // Keeping the bar's size while hidden means showing it during a search does not change the
    // dialog, whose size is fixed by the layout.
    QSizePolicy keep = PrgSearch->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    PrgSearch->setSizePolicy(keep);
    PrgSearch->hide();
    auto *results = new QVBoxLayout(Frame2);
    results->addWidget(LV);
    results->addWidget(PrgSearch);

    CmdClose = new QPushButton(QStringLiteral("Close"), this);
    CmdClose->setObjectName(QStringLiteral("CmdClose"));
    // With neither button auto-default, pressing Enter in the value box presses neither button.
    CmdClose->setAutoDefault(false);
    CmdSearch->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CmdClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Frame1);
    layout->addWidget(Frame2);
    layout->addLayout(buttons);
    // The dialog takes the layout's size hint and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    layout->activate(); // the list's width is known from here on
    // setUpControls divides LV's width by four, so it has to come after the layout has been
    // activated.
    setUpControls();

    connect(Combo1, &QComboBox::currentIndexChanged, this, &QryBuilder2::onFieldChosen);
    connect(CmdSearch, &QPushButton::clicked, this, &QryBuilder2::onSearch);
    connect(CmdClose, &QPushButton::clicked, this, &QryBuilder2::reject);

    // The final size is needed first, since centring over the parent's top-level window uses
    // rect().center().
    adjustSize();
    if (parent)
        move(parent->window()->geometry().center() - rect().center());
}

void QryBuilder2::setUpControls()
{
    // Blocked so that clearing and refilling Combo1 does not call onFieldChosen, which could set
    // or clear TxtVal midway.
    const QSignalBlocker block(Combo1);
    Combo1->clear();
    Combo1->addItems(searchableFields());
    Combo1->setCurrentIndex(0);
    // Set by hand because the blocked combo box never calls onFieldChosen here.
    m_dateMode = false;
    const QStringList headings{QStringLiteral("Main Category"), QStringLiteral("Sub Category"),
                               QStringLiteral("Particulars"),   QStringLiteral("Brand"),
                               QStringLiteral("Bin"),           QStringLiteral("Quantity"),
                               QStringLiteral("Price"),         QStringLiteral("Total")};
    LV->setColumnCount(int(headings.size()));
    LV->setHeaderLabels(headings);
    // Each column a quarter of the list wide, so the list scrolls sideways.
    for (int c = 0; c < headings.size(); ++c)
        LV->setColumnWidth(c, LV->width() / 4);
}

int QryBuilder2::foundCount() const
{
    // Counts every row in LV, including rows from earlier searchEachDB or searchAll calls, since
    // neither clears the list.
    return LV->topLevelItemCount();
}

void QryBuilder2::setCriterion(const QString &field, const QString &value)
{
    {
        const QSignalBlocker block(Combo1);
        Combo1->clear();
        Combo1->addItem(field);
        Combo1->setCurrentIndex(0);
    }
    // Called explicitly because the signal was blocked. It runs before setText so that the given
    // value is not replaced by today's date or cleared.
    onFieldChosen();
    TxtVal->setText(value);
}

void QryBuilder2::onFieldChosen()
{
    // Choosing "Date" fills TxtVal with today's date as day/month/four-digit year. Leaving "Date"
    // clears the box. Moving between two other fields keeps the typed text.
    if (Combo1->currentText() == QLatin1String("Date")) {
        m_dateMode = true;
        TxtVal->setText(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    } else if (m_dateMode) {
        m_dateMode = false;
        TxtVal->clear();
    }
}

void QryBuilder2::enableAll(bool flag)
{
    for (QWidget *w :
         std::initializer_list<QWidget *>{Frame1, Label1, Combo1, Label2, TxtVal, CmdSearch, Frame2, LV, CmdClose})
        w->setEnabled(flag);
    // The wait cursor is set on the dialog while the controls are disabled and removed again with
    // unsetCursor.
    if (flag)
        unsetCursor();
    else
        setCursor(Qt::WaitCursor);
}

void QryBuilder2::AddToLV(const SearchRow &row)
{
    // The column order matches the headings set in setUpControls.
    auto *item = new QTreeWidgetItem(QStringList{row.mainCategory, row.category, row.particulars, row.brand, row.bin,
                                                 row.quantity, row.price, row.total});
    LV->addTopLevelItem(item);
}

void QryBuilder2::runWalk(ValueSearch &search, const std::function<void()> &walk)
{
    // `shown` counts the rows of search.rows() already in LV, so showNewRows appends only later
    // rows and never adds one twice. Example: after the first database rows holds 3 and shown
    // becomes 3. After the second it holds 5, so only rows 3 and 4 are added.
    int shown = 0;
    const auto showNewRows = [&] {
        const QVector<SearchRow> &rows = search.rows();
        for (; shown < rows.size(); ++shown)
            AddToLV(rows.at(shown));
    };
    {
        // Scoped so that the feedback's destructor hides the bar. The progress pointer is cleared
        // before the feedback it points to is destroyed.
        ProgressBarFeedback feedback(PrgSearch, showNewRows);
        search.setProgress(&feedback);
        try {
            walk();
        } catch (...) {
            search.setProgress(nullptr);
            showNewRows();
            m_skipped << search.skipped();
            throw;
        }
        search.setProgress(nullptr);
    }
    showNewRows();
    // m_skipped accumulates over calls; only onSearch clears it.
    m_skipped << search.skipped();
}

void QryBuilder2::searchEachDB(const QString &dbPath, const QString &mainCategory, const QString &fileName)
{
    // Field and value are read from the controls at call time; after setCriterion they are the
    // given field and value.
    ValueSearch search(Combo1->currentText(), TxtVal->text());
    runWalk(search, [&] { search.searchEachDB(dbPath, mainCategory, fileName); });
}

void QryBuilder2::searchAll(const QString &folderPath)
{
    ValueSearch search(Combo1->currentText(), TxtVal->text());
    runWalk(search, [&] { search.searchAll(folderPath); });
}

void QryBuilder2::onSearch()
{
    Services &services = m_ctx.services();
    // In date mode the value must pass checkDateBox, otherwise isInvalidEntry with refused
    // brackets. A refused value returns before the old results are cleared.
    if (m_dateMode) {
        if (!checkDateBox(TxtVal, services))
            return;
    } else if (isInvalidEntry(TxtVal, RefusedChars::Brackets, true, services)) {
        return;
    }

    LV->clear();
    // Painted at once because the walk below runs on this thread and the list would otherwise show
    // old rows until the first database is done.
    LV->repaint();
    m_skipped.clear();
    enableAll(false);
    // The controls are re-enabled whatever runCommand gives. On false no summary and no
    // skipped-file report follow.
    const bool walked = runCommand(services, [&] {
        ValueSearch search(Combo1->currentText(), TxtVal->text());
        runWalk(search, [&] { search.searchAllCategories(m_ctx.paths().dataFolder()); });
    });
    enableAll(true);
    if (!walked)
        return;

    // Example: with 7 rows the message reads "Search Complete.7 items were found.".
    const int found = LV->topLevelItemCount();
    if (found == 0)
        services.message(QStringLiteral("Search Complete.No Results found."), QStringLiteral("Nothing found"),
                         MsgIcon::Exclamation);
    else
        services.message(QStringLiteral("Search Complete.%1 items were found.").arg(found),
                         QStringLiteral("Search Complete"), MsgIcon::Exclamation);
    // Comes after the summary message and shows nothing when no file was skipped.
    reportSkippedFiles(services, m_skipped);
}

} // namespace kvl
