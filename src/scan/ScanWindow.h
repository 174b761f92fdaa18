#pragma once

#include "CodeStore.h"
#include "store/RecordSet.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QTreeWidget;

namespace kvl {

class AppContext;
class CodeIndex;
class CountSheet;
class ItemPictureLoader;
class RecordCommands;
class RecordView;

// A quantity typed before a code ("5*4006381333931": five times the code's pack), or on its own
// ("5*") for the next scan.
struct ScanQuantity
{
    int quantity = 0; // 1..9999; 0 when none was typed
    QString code;     // the code after the quantity; the whole text when there is no quantity
    QString problem;  // why the quantity was refused
};
ScanQuantity splitQuantity(const QString &typed);

// The Scan window: work at the counter with a hand scanner and the keyboard only. Its own top-level
// window (its keys are its own, the main window's do not act in it) with four modes chosen by
// F5 to F8: Find shows the entry that holds a scanned code; Receive and Sell raise and lower its
// Quantity by its pack at the current price, as a stock operation does; Count hands each scan to
// the stocktake's count sheet. Every scan shows its entry in the main window as well, and adds a
// line to the window's list. Ctrl+Z takes the last booked scan back. What happened is said in the
// window's own line, red for a problem, never in a message box.
class ScanWindow : public QWidget
{
    Q_OBJECT

public:
    enum class Mode { Find, Receive, Sell, Count };
    Q_ENUM(Mode)

    // sheet may be null: counting is then not available. The window shows the sheet in its list
    // area in Count mode, and so becomes its parent.
    ScanWindow(AppContext &context, RecordView &view, RecordCommands &commands, CodeIndex &index, CountSheet *sheet,
               QWidget *parent = nullptr);
    ~ScanWindow() override;

    Mode mode() const { return m_mode; }
    void setMode(Mode mode);
    // Gives the scan box the keyboard.
    void takeFocus();
    // Takes back the last booked scan that is not taken back yet.
    void undoLast();
    // F9: the stock history of the entry scanned last, over the window.
    void showHistory();

    // What the line says now, and whether it tells of a problem (shown in red).
    QString lineText() const;
    bool lineIsProblem() const { return m_problem; }

    static QString modeName(Mode mode);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A scan that changed a quantity, kept so that it can be taken back.
    struct Booked
    {
        Mode mode = Mode::Receive;
        QString code;
        CodeHolder holder;
        double units = 0;   // the quantity added (Receive, Count) or taken (Sell)
        FieldValues before; // the stock fields as the scan found them (Receive and Sell)
        FieldValues after;  // and as it left them
        qint64 movement = 0; // its movement in the stock journal (Receive and Sell)
    };

    void scan();
    void book(const QString &code, const CodeHolder &holder, int quantity);
    void sell(Booked &booked, bool receive);
    void count(Booked &booked);
    void takeBack(const Booked &booked);
    void takeBackStock(const Booked &booked);
    // Raises or lowers the current entry's stock by units at its current price, booked as a
    // Receive or Sell, or as the Undo of the movement `undoes`; gives the id of its movement in
    // the stock journal, or 0 with the outcome's problem said when it was refused.
    qint64 operate(bool raise, double units, const QString &particulars, QString *problem, qint64 undoes = 0);
    // The limits of the current entry's "Qty Details" that its Quantity is outside, as a warning.
    QString limitsWarning() const;
    void showEntryValues();
    // A line of the list; a scan taken back is listed with "Undo" before its mode.
    void addToList(Mode mode, bool undone, const QString &code, const QString &particulars, const QString &change,
                   const QString &stock);
    void say(const QString &text, bool problem);
    void showPendingQuantity();
    bool counting();

    AppContext &m_ctx;
    RecordView &m_view;
    RecordCommands &m_commands;
    CodeIndex &m_index;
    CountSheet *m_sheet;
    Mode m_mode = Mode::Find;
    int m_pending = 0; // a quantity typed on its own for the next scan
    QList<Booked> m_booked;
    bool m_problem = false;
    std::optional<CodeHolder> m_shown; // the entry scanned last

    QList<QToolButton *> m_modeButtons;
    QLineEdit *m_box;
    QLabel *m_quantity;
    QLabel *m_line;
    QLabel *m_picture;
    QLabel *m_particulars;
    QLabel *m_brand;
    QLabel *m_bin;
    QLabel *m_price;
    QLabel *m_stock;
    QStackedWidget *m_listArea;
    QTreeWidget *m_list;
    QPushButton *m_undo;
    QPushButton *m_history;
    std::unique_ptr<ItemPictureLoader> m_pictureLoader;
};

} // namespace kvl
