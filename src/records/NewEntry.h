#pragma once

#include <QHash>

#include "records/EntryStore.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QStringList>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QTimer;

namespace kvl {

class AppContext;
class DataControl;
class FrmQtyN;

// The entry form: one label and one box for each field of the open category's table (but the
// three it fills itself), the quantity measurement, the maximum and minimum quantities with
// their narration, and the save, close, calculator and verify buttons. In add mode OK appends
// a new entry and clears the form for the next one; in edit mode Update rewrites the entry the
// form was opened on and closes the form.
//
// The form is not modal: it floats above the main window at the top right of the screen and
// leaves the main window usable. It is built and filled when it is constructed, from the
// current-category values and, in edit mode, from the current record of the record view's
// data control and the entry's key values the caller read from it. The form deletes itself
// when it closes.
class NewEntry : public QDialog
{
    Q_OBJECT

public:
    enum class Mode { Add, Edit };
    Q_ENUM(Mode)

    // Add mode: a blank form for new entries. Edit mode: the data control's current record;
    // opened holds that entry's key values (entryKeyValues) as they stood when the form
    // opened, the price history of those values follows the edit on Update.
    NewEntry(AppContext &context, DataControl &Adodc1, Mode mode, const PriceHistoryKey &opened = {},
             QWidget *mainWindow = nullptr);
    ~NewEntry() override;

    Mode mode() const { return m_mode; }
    // The Auto Total box is ticked.
    bool isAutoTotal() const { return AutoTotal; }
    // The pictures folder of the open category, ending in "/".
    const QString &picturesFolder() const { return MPath; }
    // The brand list, with the brands saved from this form.
    const QStringList &brands() const { return brandNames; }
    // The narration part of the quantity details.
    const QString &narration() const { return QtyNarration; }
    // Edit mode: the entry's key values when the form opened.
    const PriceHistoryKey &openedKeyValues() const { return m_opened; }
    // The current texts of the key-value boxes; the price history follows them on Update.
    const PriceHistoryKey &keyValues() const { return m_current; }

    // The quantity-details value: maximum ":" minimum ";" narration.
    QString makeQtyDtls() const;

    // The field names shown, in order (Label1(i) belongs to fieldList()[i - 1]).
    const QStringList &fieldList() const { return m_fields; }
    // The quantity measurement to be stored: "Number", "Numbers" or "Meters".
    const QString &measurement() const { return m_measurement; }
    // Edit mode: the entry the form was opened on.
    const EntryLocation &entry() const { return m_entry; }

    // Who holds a code in the data folder, asked for the first time a code is added in the form.
    void setCodeHolderOf(std::function<CodeHolderOf()> forCheck) { m_codeHolderOf = std::move(forCheck); }
    // Edit mode: shows the stock history of the entry over the form (the History button, shown
    // once an opener is set). The opener answers true when the entry's stock changed in it; the
    // Quantity and Total boxes then show the entry's new values, unless they were edited.
    using HistoryOpener = std::function<bool(const EntryLocation &entry, QWidget *over)>;
    void setHistoryOpener(HistoryOpener open);
    // The codes in the form's list, in order, as a save gives them to the entry.
    QList<EntryCode> codes() const;

    // Closes the form from code (the main window unloads it before some commands), without
    // the steps of Close.
    void unload();

    // The calculator programs looked for on PATH, in order.
    static const QStringList &calculatorPrograms();

    // ---- Commands ----
    void onOK();            // CmdOK: saves a new entry
    void onUpdate();        // CmdUpdate: saves the edited entry
    void onClose();         // CmdCancel "Close"
    void onChoosePicture(); // CmdOpen "..."
    void onCalculator();    // CmdCalculator
    void onNarration();     // CmdNarration "N"
    void onVerify();        // CmdVerify: the field labels turn red until one is clicked
    void onAddCode();       // CmdAddCode, or Enter or Tab in the code box: the typed code joins the list
    void onRemoveCode();    // CmdRemoveCode: the chosen code leaves the list
    void onHistory();       // CmdHistory: the entry's stock history

signals:
    // The form has been closed by any way; it is deleted next.
    void unloaded();
    // Closed by its Close button or by the window system (not by a save, which leaves frmNE set).
    void closedByUser();
    // A field label was clicked after Verify: search the open category's database for entries
    // whose field holds the value (the search across categories answers).
    void verifyRequested(const QString &field, const QString &value);
    // An entry was saved: the main window shows the table and the entry's picture afresh.
    void entrySaved();
    // A new entry was saved with a picture, copied into the pictures folder.
    void pictureSet(const kvl::EntryPicture &picture);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // Shows OK or Update as the mode says and hides the other.
    void showModeButtons();
    // Removes the items equal to name from the form's field list.
    void removeFromCol(const QString &name);
    // Clears the form for the next entry; the boxes themselves, Auto Total and the brand list stay.
    void resetControls();
    // The field box whose label reads caption; nullptr when there is none.
    QLineEdit *fieldBox(const QString &caption) const;
    void load();
    void buildControls();
    void addFieldRow(int i, const QString &field);
    // A click on field label i (1 ... n).
    void labelClicked(int i);
    void layoutLowerBlock();
    void buildCodeRows();
    void setCodes(const QList<EntryCode> &codes);
    // Why a typed code cannot join the list, or an empty text when it can.
    QString codeRefusal(const QString &code);
    void placeOnScreen();
    void fieldChanged(int i);
    void completeBrandBox(QLineEdit *box);
    void arrowKey(QLineEdit *box, int key);
    bool boxShown(int i) const;
    bool checksPass(QStringView limitChars);
    FieldValues rowValues() const;
    void fillLimitBoxes();
    // Shows the entry's Quantity and Total as the record set holds them now in the boxes not edited.
    void refreshStockBoxes();
    void saveBrand();
    void refreshMainWindow();
    bool runSave(const std::function<void()> &steps);

    AppContext &m_ctx;
    DataControl &m_control;

    QStringList m_fields;
    QString m_measurement;
    QString m_pictureSource;
    QString m_pictureTarget;
    QPointer<FrmQtyN> m_narrationDialog; // the open "N" dialog, one per form
    QString m_maxQty, m_minQty;
    bool m_autoComplete = false;
    int m_typedKeys = 0;
    bool m_loading = false;
    bool m_completing = false;
    bool m_unloading = false;
    int m_label3Top = 0;   // twips
    int m_lowerBottom = 0; // twips: the bottom of the block below the field rows
    EntryLocation m_entry;
    // Edit mode: the entry's values as the form read them. Update writes only what differs, so a
    // stock operation or a new picture made while the form is open is not undone.
    QHash<QString, QString> m_loaded;
    // Edit mode: the entry's codes when the form opened. Update writes the list only when it differs.
    QList<EntryCode> m_loadedCodes;
    std::function<CodeHolderOf()> m_codeHolderOf;
    CodeHolderOf m_holderOf; // brought up to the files when the first code is added
    HistoryOpener m_historyOpener;

    Mode m_mode;
    bool AutoTotal = true;     // the Auto Total box is ticked
    bool blnVerify = false;    // Verify was pressed and no field label clicked since
    QString MPath;             // the pictures folder of the open category, ending in "/"
    PriceHistoryKey m_opened;  // edit mode: the entry's key values when the form opened
    PriceHistoryKey m_current; // the current texts of those boxes
    QStringList brandNames;    // the brand list
    QString QtyNarration;      // the narration part of the quantity details
    QString QtyDetails;        // edit mode: the entry's "Qty Details" when the form opened

    // ---- Controls (objectName = the name; the rows as "Label1(i)" and "Text1(i)") ----
    QLabel *Label4;
    QList<QLabel *> Label1;         // index 0 is the invisible template; 1 ... n the field rows
    QList<QLineEdit *> Text1;       // likewise
    QLineEdit *picTxtBox = nullptr; // the box of the field "Picture"
    QLineEdit *DtBox = nullptr;     // the box of the field "Date"
    QLabel *LblMeasure;
    QList<QRadioButton *> OptNumber; // 0 "Numbers", 1 "Meters"
    QLabel *Label2;
    QLineEdit *TxtMaxQty;
    QLabel *Label3;
    QLineEdit *TxtMinQty;
    QPushButton *CmdNarration;
    QCheckBox *ChkAutoTotal;
    QLabel *LblAT;
    QPushButton *CmdOpen;
    QPushButton *CmdCalculator;
    QPushButton *CmdVerify;
    QPushButton *CmdOK;
    QPushButton *CmdUpdate;
    QPushButton *CmdCancel;
    QLabel *LblCodes;
    QLineEdit *TxtCode;        // a code typed or scanned, "code" or "code*pack"
    QPushButton *CmdAddCode;
    QTableWidget *LstCodes;    // the entry's codes: Code, Pack (the pack can be edited in place)
    QPushButton *CmdRemoveCode;
    QPushButton *CmdHistory; // edit mode, beside Min. Qty
    QTimer *Timer1; // 50 ms: places the form at the right edge of the screen once
};

} // namespace kvl
