#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kvl {

class Services;

// "Change Value": a new value for one criterion, starting from its current one. OK refuses
// square brackets, braces, parentheses and a blank box, and for a date search anything but a date
// DD/MM/YYYY; it then stays open.
class FrmCV : public QDialog
{
    Q_OBJECT

public:
    FrmCV(Services &services, const QString &value, bool dateSearch, QWidget *parent = nullptr);

    // The value as typed.
    QString value() const;
    // The criterion's field is "Date".
    bool isDateSearch() const { return m_dateSearch; }

private:
    void onOK();

    Services &m_services;
    bool m_dateSearch = false;

    QLabel *Label1;
    QLineEdit *TxtVal;
    QPushButton *CmdOK;
    QPushButton *CmdCancel;
};

} // namespace kvl
