#pragma once

#include "MovementModel.h"
#include "MovementReport.h"
#include "output/Chart.h"
#include "output/PdfWriter.h"

#include <QDialog>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTableView;

namespace kvl {

class AppContext;
class ChartView;

// The stock value of a category now, by its path ("" for all categories), as the Totals window
// sums it.
using ScopeValue = std::function<double(const QString &scope)>;

// "Movement Report": the movements of the stock journal in a range of dates, for a category at
// any level or all of them, of the kinds ticked: the goods in, out and adjusted, the lines, a
// chart of goods in and out and one of the stock value, written as a document, a PDF or a CSV file.
class FrmMovements : public QDialog
{
    Q_OBJECT

public:
    FrmMovements(AppContext &context, ScopeValue scopeValue, QWidget *parent = nullptr);
    ~FrmMovements() override;

    // The query the boxes make.
    MovementQuery query() const;
    void setQuery(const MovementQuery &query);

    // The commands of the buttons.
    void onShow();
    void onUndo();
    void onReport();
    void onSaveChart(int which); // 0 goods in and out, 1 stock value

    const MovementSummary &summary() const { return m_summary; }
    const ChartData &inOutChart() const;
    const ChartData &valueChart() const;

signals:
    // Undo was asked for the movement of the chosen line.
    void undoRequested(qint64 movementId);

private:
    void fillScopes();
    void showSummary();
    QVector<PdfFigure> figures() const;

    AppContext &m_ctx;
    ScopeValue m_scopeValue;
    std::unique_ptr<MovementReport> m_report;
    MovementModel *m_model;
    MovementQuery m_shown;
    MovementSummary m_summary;
    bool m_hasShown = false;

    QDateEdit *DtpFrom;
    QDateEdit *DtpTo;
    QComboBox *CboScope;
    QList<QCheckBox *> m_kindBoxes;
    QPushButton *CmdShow;
    QLabel *LblIn;
    QLabel *LblOut;
    QLabel *LblAdjusted;
    QLabel *LblNote;
    ChartView *ChtInOut;
    ChartView *ChtValue;
    QPushButton *CmdSaveInOut;
    QPushButton *CmdSaveValue;
    QTableView *GrdLines;
    QPushButton *CmdUndo;
    QPushButton *CmdReport;
    QPushButton *CmdClose;
};

} // namespace kvl
