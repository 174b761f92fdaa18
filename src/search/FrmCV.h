#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kvl {

class Services;

// "Change Value": a new value for one criterion. OK refuses square brackets, braces,
// parentheses and a blank box, and with dateSearch anything but a date DD/MM/YYYY; it then
// stays open.
class FrmCV : public QDialog
{
    Q_OBJECT

public:
    FrmCV(Services &services, QWidget *parent = nullptr);

    bool dateSearch = false;

    QLabel *Label1;
    QLineEdit *TxtVal;
    QPushButton *CmdOK;
    QPushButton *CmdCancel;

private:
    void onOK();

    Services &m_services;
};

} // namespace kvl
