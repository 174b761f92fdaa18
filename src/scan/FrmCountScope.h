#pragma once

#include "Stocktake.h"

#include <QDialog>

class QComboBox;
class QDialogButtonBox;
class QRadioButton;
class QTreeWidgetItem;

namespace kvl {

class CategoryTree;

// "Start a Count": what a new stocktake covers. The open category, any main, sub or third-level
// category of the tree, or all of them. Shown modally; scope() gives the choice after OK.
class FrmCountScope : public QDialog
{
    Q_OBJECT

public:
    // openNode: the third-level category open in the main window, or null when none is.
    FrmCountScope(const CategoryTree &tree, const QTreeWidgetItem *openNode, QWidget *parent = nullptr);

    CountScope scope() const;

private:
    QString m_openPath;
    QRadioButton *OptOpen;
    QRadioButton *OptChosen;
    QComboBox *CmbCategory;
    QRadioButton *OptAll;
    QDialogButtonBox *Buttons;
};

} // namespace kvl
