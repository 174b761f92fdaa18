#pragma once

#include "LabelEntries.h"
#include "LabelLayout.h"
#include "LabelSheet.h"

#include <QDialog>

#include <functional>
#include <optional>
#include <utility>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPrinter;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace kvl {

class AppContext;
class SheetPicture;

// Gives every entry of the list that holds no code an in-store EAN-13 code; returns how many were
// given one. Throws KvlError when the codes cannot be written.
using GiveLabelCodes = std::function<int(const QList<LabelSource> &entries)>;

// "Labels": price labels and shelf tags for a list of entries handed in by the caller, with a
// caption that says where they came from. The user chooses the layout (a built-in sheet or roll,
// or one of their own kept under a name), what a label shows, the copies of each entry (a number,
// or one per item in stock) and the cell of the first sheet to start at (a click on the sheet's
// picture). The first page is previewed by the drawing that makes the PDF and the printout.
class FrmLabels : public QDialog
{
    Q_OBJECT

public:
    // Most copies of an entry, and most labels in one go.
    static constexpr int MostCopies = 1000;
    static constexpr int MostLabels = 10000;

    // Without giveCodes the "give codes first" tick is not offered.
    FrmLabels(AppContext &context, const QList<LabelSource> &entries, const QString &caption,
              GiveLabelCodes giveCodes = {}, QWidget *parent = nullptr);
    ~FrmLabels() override;

    // The layout as the window has it now, with what its labels show.
    LabelLayout layout() const;
    int startCell() const { return m_start; }
    // Chooses the cell of the first sheet the labels begin at; a cell past the sheet's end is
    // refused with a word in the status line. Returns whether it was taken.
    bool setStartCell(int cell);
    // The labels as they would be made now (entries times copies); empty when refused.
    LabelSheet sheet() const;
    const LabelEntries &entries() const { return m_read; }

    // PDF...: asks where, then writes the labels. Print...: the system's print dialog, then
    // prints at the layout's page size without scaling.
    void onPdf();
    void onPrint();
    // Prints on a printer that is already chosen; says what failed when it cannot.
    bool printOn(QPrinter &printer);
    // Writes the labels to a PDF file; says what failed.
    bool writePdf(const QString &path);

    // The line under the buttons: what was done, or why not.
    QString status() const;

private:
    void fillLayouts(const QString &select);
    void showLayout(const LabelLayout &layout);
    void onLayoutChosen();
    void onLayoutEdited();
    void onSaveLayout();
    void onDeleteLayout();
    void readEntries();
    void refresh();
    // The labels to make, or why not (no labels, too many).
    QString labelsProblem() const;
    // Gives codes first when the tick asks for it; false when that failed.
    bool codesFirst();
    bool readyToOutput();
    void say(const QString &text, bool problem = false);
    void keepChoice();

    AppContext &m_ctx;
    QList<LabelSource> m_sources;
    GiveLabelCodes m_giveCodes;
    LabelEntries m_read;
    QList<LabelLayout> m_layouts; // built in, then saved
    int m_start = 0;
    bool m_filling = false;
    // The codes that cannot be drawn on the labels of a layout (whose border does not count).
    std::optional<std::pair<LabelLayout, QStringList>> m_codeProblems;

    QLabel *LblSource;
    QComboBox *CboLayout;
    QDoubleSpinBox *SpnPageWidth;
    QDoubleSpinBox *SpnPageHeight;
    QSpinBox *SpnRows;
    QSpinBox *SpnColumns;
    QDoubleSpinBox *SpnTop;
    QDoubleSpinBox *SpnLeft;
    QDoubleSpinBox *SpnColumnGap;
    QDoubleSpinBox *SpnRowGap;
    QDoubleSpinBox *SpnLabelWidth;
    QDoubleSpinBox *SpnLabelHeight;
    QLineEdit *TxtLayoutName;
    QPushButton *CmdSaveLayout;
    QPushButton *CmdDeleteLayout;
    QLabel *LblLayoutProblem;
    QCheckBox *ChkBorder;
    QCheckBox *ChkParticulars;
    QCheckBox *ChkBrand;
    QCheckBox *ChkBin;
    QCheckBox *ChkPrice;
    QComboBox *CboUserField;
    QComboBox *CboCode;
    QRadioButton *OptCopies;
    QSpinBox *SpnCopies;
    QRadioButton *OptInStock;
    QCheckBox *ChkGiveCodes;
    QLabel *LblCount;
    SheetPicture *PicSheet;
    QLabel *LblPreview;
    QListWidget *LstProblems;
    QLabel *LblStatus;
    QPushButton *CmdPdf;
    QPushButton *CmdPrint;
    QPushButton *CmdClose;
};

} // namespace kvl
