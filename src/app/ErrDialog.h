#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace kvl {

// The shared error report: "An Error has occurred" with the failure's number and description in a
// details box that the user uncovers with "Show Details >>". Opens collapsed; OK closes it.
class ErrDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ErrDialog(QWidget *parent = nullptr);

    // The error report text shown in the details box.
    void setDetails(const QString &text);

    // Client heights in twips: collapsed and with the details box uncovered.
    static constexpr int clientWidth = 6075;
    static constexpr int collapsedClientHeight = 1665;
    static constexpr int expandedClientHeight = 4155 - (2100 - 1665);

public slots:
    void CmdDetails_Click();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QLabel *Image1;
    QLabel *lblMessage;
    QPushButton *CmdOK;
    QPushButton *CmdDetails;
    QPlainTextEdit *TxtDetails;
};

} // namespace kvl
