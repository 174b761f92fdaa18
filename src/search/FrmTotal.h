#pragma once

#include "CategoryWalk.h"
#include "output/Chart.h"

#include <QDialog>

#include <optional>

class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTimer;

namespace kvl {

class AppContext;
class ChartView;

// "Total Stock Amount": the stock value of the open category, of the selected main or sub
// category, or of all categories, shown blinking as "Rs. " and the amount. The databases are read
// through connections of the dialog's own; the record view is left alone.
class FrmTotal : public QDialog
{
    Q_OBJECT

public:
    // `selectedLevel` is the level of the category tree's selected node (1 main, 2 sub, 3 third).
    FrmTotal(AppContext &context, int selectedLevel, QWidget *parent = nullptr);

    // The scope: 1 "Current Category", 2 "Selected Category", 3 "All Categories".
    int scope() const { return OP; }
    // Selects a scope's option and makes it the scope.
    void selectScope(int op);
    // Greys out a scope's option: the main window offers the open category or, with none open,
    // the selected one.
    void disableScope(int op);

    // Show: computes the amount of the chosen scope into the amount label.
    void onShow();
    // The open category's table of the database: the amount becomes "Rs. " and its sum ("Rs. "
    // alone when the table has no entries). Throws KvlError.
    void getTotalForCurrentCat(const QString &dbPath);
    // Adds the sums of every category table of the database to the running total.
    void getTotalForAllCategories(const QString &dbPath);
    // getTotalForAllCategories for each database of a main category folder.
    void calculateGrandTotal(const QString &folderPath);
    double total() const { return m_walk.total(); }
    // The chart of the last Show: the stock value by category one level below the scope, largest
    // first (empty before a Show).
    const ChartData &chart() const;

    void done(int result) override;

private:
    void enableControls(bool flag);
    void showAmount();
    void showChart();
    QRadioButton *scopeOption(int op) const;

    AppContext &m_ctx;
    int m_level;
    StockTotal m_walk;
    std::optional<double> m_currentSum; // the open table's sum, when Show computed one
    bool m_optionEnabled[3] = {true, true, true};
    int OP = 1;

    QGroupBox *Frame1;
    QRadioButton *Option1;
    QRadioButton *Option2;
    QRadioButton *Option3;
    QLabel *Label1;
    QLabel *LblAmount;
    QPushButton *CmdShow;
    QPushButton *cmdClose;
    QTimer *Timer1;
    QProgressBar *PrgWalk; // the databases read so far while a walk runs
    ChartView *ChtTotal;   // the amount by category, below it once shown
    QPushButton *CmdSaveChart;
};

} // namespace kvl
