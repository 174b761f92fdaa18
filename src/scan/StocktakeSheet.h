#pragma once

#include "CountSheet.h"
#include "Stocktake.h"

#include "labels/LabelEntries.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTableView;

namespace kvl {

class AppContext;
class CountModel;
class RecordView;

// The sheet of a stocktake: every entry of the count's scope with its category, Particulars, book
// quantity, counted quantity, difference and the value of the difference at its price, the
// entries not yet counted first, and a line of totals. Apply makes the counts the entries'
// Quantity, Report writes the differences as a document, a PDF or a CSV file, and Abandon ends the
// count without changing an entry. The count is kept in the data folder (Stocktake), so it
// survives the program's end.
class StocktakeSheet : public CountSheet
{
    Q_OBJECT

public:
    StocktakeSheet(AppContext &context, RecordView &view, CodeIndex &index, QWidget *parent = nullptr);
    ~StocktakeSheet() override;

    bool open() override;
    bool isOpen() const override { return m_count.isOpen(); }
    Step count(const CodeHolder &holder, double quantity) override;

    // The commands of the sheet's buttons.
    void onApply();
    void onReport();
    void onAbandon();
    // Labels for the counted entries whose count differs from the book (labelsRequested).
    void onLabels();

    const Stocktake &stocktake() const { return m_count; }
    // The totals line as shown.
    QString totalsText() const;

signals:
    // The count was applied or abandoned: no count is open any more.
    void countClosed();
    // Labels are asked for these entries.
    void labelsRequested(const QList<LabelSource> &entries);

private:
    void showCount();
    void showTotals();

    AppContext &m_ctx;
    RecordView &m_view;
    Stocktake m_count;
    CountModel *m_model;

    QLabel *LblScope;
    QTableView *GrdCount;
    QLabel *LblTotals;
    QCheckBox *ChkZero;
    QPushButton *CmdReport;
    QPushButton *CmdLabels;
    QPushButton *CmdApply;
    QPushButton *CmdAbandon;
};

} // namespace kvl
