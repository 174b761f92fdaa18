#pragma once

#include <QDialog>

class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace kvl {

class AppContext;

// "Picture List": the names of the files in the open category's pictures folder, with a preview
// of the one clicked. Nothing in the entries changes.
class FrmPicList : public QDialog
{
    Q_OBJECT

public:
    // Lists the pictures folder; a failure goes to the error report and the dialog still opens.
    explicit FrmPicList(AppContext &context, QWidget *parent = nullptr);

    // Shows the file of the name in the preview; a file that is not a picture says so there.
    void showPreview(const QString &name);

private:
    QGroupBox *Frame1;
    QListWidget *List1;
    QGroupBox *Frame2;
    QLabel *Img;
    QPushButton *CmdOK;

    void fillList();

    AppContext &m_ctx;
};

} // namespace kvl
