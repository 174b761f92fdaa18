/*
 * Builds a fixed-size modal error dialog laid out in twips. It holds an icon, a bold message, an
 * OK button and a details toggle above a separator line, with a read-only blue-on-grey details box
 * below. The dialog opens at the collapsed height, which leaves the box below the visible area.
 * CmdDetails_Click switches between the two heights and tells which state it is in from the
 * toggle's own caption. setDetails fills the box, and a bare Esc press is swallowed.
 */
#include "ErrDialog.h"

#include "Separator.h"
#include "common/Twips.h"
#include "common/WindowLook.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace kvl {

namespace {

// The two captions double as the toggle's state: CmdDetails_Click compares the button text with
// showDetails, so renaming one here changes both the caption and the test.
const QString showDetails = QStringLiteral("Show Details >>");
const QString hideDetails = QStringLiteral(">> Hide Details");

} // namespace

ErrDialog::ErrDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("ErrDialog"));
    setWindowTitle(QStringLiteral("Error"));
    setModal(true);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(QPixmap(QStringLiteral(":/icons/error.png")));
    Image1->setScaledContents(true);
    Image1->setGeometry(twipsRect(240, 240, 480, 480));

    lblMessage = new QLabel(
        QStringLiteral("An Error has occurred.Please click on 'Show Details' Button to know the details of the error."),
        this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    QFont bold;
    bold.setFamilies({QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")});
    bold.setPointSize(12);
    bold.setBold(true);
    lblMessage->setFont(bold);
    lblMessage->setWordWrap(true);
    lblMessage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblMessage->setGeometry(twipsRect(960, 150, 5010, 1000));

    CmdOK = new QPushButton(QStringLiteral("OK"), this);
    CmdOK->setObjectName(QStringLiteral("CmdOK"));
    CmdOK->setDefault(true);
    CmdOK->setAutoDefault(true);
    CmdOK->setGeometry(twipsRect(2520, 1200, 1215, 375));
    connect(CmdOK, &QPushButton::clicked, this, &QDialog::accept);

    CmdDetails = new QPushButton(showDetails, this);
    CmdDetails->setObjectName(QStringLiteral("CmdDetails"));
    // With auto-default off, Enter keeps going to OK even after the details button has had focus.
    CmdDetails->setAutoDefault(false);
    CmdDetails->setGeometry(twipsRect(3855, 1200, 2040, 375));
    connect(CmdDetails, &QPushButton::clicked, this, &ErrDialog::CmdDetails_Click);

    // The two-tone line between the message and the details box.
    addSeparatorLine(this, 0, 1800, clientWidth);

    TxtDetails = new QPlainTextEdit(this);
    TxtDetails->setObjectName(QStringLiteral("TxtDetails"));
    TxtDetails->setReadOnly(true);
    TxtDetails->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    TxtDetails->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    QFont detailsFont = TxtDetails->font();
    detailsFont.setBold(true);
    TxtDetails->setFont(detailsFont);
    QPalette pal = TxtDetails->palette();
    pal.setColor(QPalette::Text, QColor(0, 0, 255));
    // The box sits on the grey of an inactive window border.
    pal.setColor(QPalette::Base, inactiveBorderColour());
    TxtDetails->setPalette(pal);
    // The box runs from 1920 twips down to 120 above the expanded bottom. expandedClientHeight is
    // 4155 - 435 = 3720, so the box is 3720 - 1920 - 120 = 1680 twips high.
    TxtDetails->setGeometry(twipsRect(120, 1920, 5835, expandedClientHeight - 1920 - 120));

    // Collapsed at 1665 twips, the box's top at 1920 falls outside the client area, so only the
    // message and buttons show.
    setFixedSize(px(clientWidth), px(collapsedClientHeight));
    CmdOK->setFocus();
}

void ErrDialog::setDetails(const QString &text)
{
    TxtDetails->setPlainText(text);
}

void ErrDialog::CmdDetails_Click()
{
    // The caption tells the state: "Show Details >>" means collapsed, so the dialog grows to 3720
    // twips and the caption flips.
    if (CmdDetails->text() == showDetails) {
        CmdDetails->setText(hideDetails);
        setFixedSize(px(clientWidth), px(expandedClientHeight));
    } else {
        CmdDetails->setText(showDetails);
        setFixedSize(px(clientWidth), px(collapsedClientHeight));
    }
}

void ErrDialog::keyPressEvent(QKeyEvent *event)
{
    // There is no Cancel button, so Esc does nothing.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Accepting the event keeps it away from QDialog's handler, which would otherwise close
        // the dialog as rejected.
        event->accept();
        return;
    }
    // Every other key, including Enter for the default OK button, takes QDialog's normal path.
    QDialog::keyPressEvent(event);
}

} // namespace kvl
