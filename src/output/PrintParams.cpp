/*
 * A modal dialog that asks for a heading, whether to show pictures, and which fields to print.
 * setFields rebuilds one check box per field inside a scroll area, placing everything in twips
 * through px and shrinking the box area when the dialog would be taller than the screen. Checking
 * or unchecking a box adds or removes its text in m_chosen. Print emits generate() with m_busy
 * set; while busy, Cancel and Escape only set m_cancelRequested, and closing the window is
 * refused.
 */
#include "PrintParams.h"

#include "common/Services.h"
#include "common/Twips.h"
#include "common/WindowLook.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>

#include <algorithm>

namespace kvl {

namespace {

// Sizes and places are in twips, turned into pixels with px.
constexpr int dialogWidth = 5040;
constexpr int boxLeft = 240;
constexpr int boxWidth = 4455;
constexpr int progressHeight = 255;
constexpr int buttonHeight = 375;
constexpr int buttonWidth = 1215;

QFont captionFont(const QFont &base)
{
    QFont f = base;
    f.setPointSizeF(9.75);
    f.setBold(true);
    return f;
}

} // namespace

PrintParams::PrintParams(Services &services, const QString &heading, std::optional<WebPage> webPage, QWidget *parent)
    : QDialog(parent, fixedToolWindow), m_services(services), BlnMakeWeb(webPage.has_value()),
      m_rootDrive(webPage ? webPage->rootDrive : QString()), m_webPageName(webPage ? webPage->name : QString())
{
    setObjectName(QStringLiteral("PrintParams"));
    setWindowTitle(QStringLiteral("Print Parameters"));
    setModal(true);
    const QFont bold = captionFont(font());

    Label2 = new QLabel(QStringLiteral("Heading : "), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFont(bold);
    setTwipsGeometry(Label2, 120, 180, 1095, 255);
    TxtHeading = new QLineEdit(this);
    TxtHeading->setObjectName(QStringLiteral("TxtHeading"));
    TxtHeading->setText(heading);
    setTwipsGeometry(TxtHeading, 1320, 120, 3555, 345);

    Label3 = new QLabel(QStringLiteral("Picture : "), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setFont(bold);
    setTwipsGeometry(Label3, 120, 630, 1095, 255);
    OptShow = new QRadioButton(QStringLiteral("Show"), this);
    OptShow->setObjectName(QStringLiteral("OptShow"));
    setTwipsGeometry(OptShow, 1320, 600, 1215, 315);
    OptShow->setChecked(true);
    OptNotShow = new QRadioButton(QStringLiteral("Don't Show"), this);
    OptNotShow->setObjectName(QStringLiteral("OptNotShow"));
    setTwipsGeometry(OptNotShow, 2640, 600, 1695, 315);

    Label1 = new QLabel(QStringLiteral("Select the fields below that you want to print."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(bold);
    Label1->setWordWrap(true);
    setTwipsGeometry(Label1, 120, 1020, 4755, 495);

    // The boxes stand in a scrolling area that is exactly as tall as they are, unless the
    // screen is too small for them.
    FieldArea = new QScrollArea(this);
    FieldArea->setObjectName(QStringLiteral("FieldArea"));
    FieldArea->setFrameShape(QFrame::NoFrame);
    FieldArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *fields = new QWidget;
    fields->setObjectName(QStringLiteral("Fields"));
    FieldArea->setWidget(fields);
    FieldArea->setWidgetResizable(false);

    // The hidden template stays as ChkOptions[0], and setFields deletes only the boxes after it.
    // The area's top is the template's place.
    auto *templ = new QCheckBox(QStringLiteral("Check1"), fields);
    templ->setObjectName(QStringLiteral("ChkOptions0"));
    templ->setGeometry(0, 0, px(boxWidth), px(boxHeight));
    templ->hide();
    ChkOptions << templ;

    ProgressBar = new QLabel(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));

    CmdPrint = new QPushButton(QStringLiteral("Print"), this);
    CmdPrint->setObjectName(QStringLiteral("CmdPrint"));
    QFont buttonFont = CmdPrint->font();
    buttonFont.setBold(true);
    CmdPrint->setFont(buttonFont);
    CmdPrint->setDefault(true);
    CmdPrint->setAutoDefault(true);

    CmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    CmdCancel->setObjectName(QStringLiteral("CmdCancel"));
    CmdCancel->setAutoDefault(false);

    // The two radio buttons share a parent and so exclude each other; each handler acts only on
    // the button that turns on.
    connect(OptShow, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            m_showPicture = true;
    });
    connect(OptNotShow, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            m_showPicture = false;
    });
    connect(CmdPrint, &QPushButton::clicked, this, &PrintParams::onPrint);
    connect(CmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Lays the dialog out with no fields until setFields is called with names.
    setFields({});
}

void PrintParams::setFields(const QStringList &names)
{
    // The new boxes start unchecked, so the chosen list is emptied with the old boxes.
    while (ChkOptions.size() > 1)
        delete ChkOptions.takeLast();
    m_chosen.clear();

    QWidget *fields = FieldArea->widget();
    // Every place is reckoned in twips in the dialog; the boxes stand in the area, whose top is
    // the template's.
    const int areaTop = px(templateTop);
    int top = templateTop;
    int height = boxHeight;
    for (qsizetype i = 0; i < names.size(); ++i) {
        // Each box sits one box height plus a gap below the one before, so the template's slot at
        // the area's top stays empty.
        top = top + height + boxGap;
        height = boxHeight;
        auto *box = new QCheckBox(names[i], fields);
        box->setObjectName(QStringLiteral("ChkOptions%1").arg(i + 1));
        // Places are given relative to the area, which is why areaTop is subtracted.
        box->setGeometry(px(boxLeft), px(top) - areaTop, px(boxWidth), px(height));
        box->show();
        // Boxes are matched by their text; with duplicate names, removeOne takes out only the
        // first match.
        connect(box, &QCheckBox::toggled, this, [this, box](bool on) {
            if (on)
                addtoList(box->text());
            else
                RemoveFromList(box->text());
        });
        ChkOptions << box;
    }
    const int lastBottom = top + height; // the template's when there are no fields

    const int progressTop = lastBottom + boxGap;
    const int printTop = progressTop + progressHeight + boxGap;
    int dialogHeight = printTop + buttonHeight + bottomMargin;

    // A dialog taller than the screen would hide its buttons: then the boxes scroll.
    int overflow = 0;
    const QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        // 40 pixels are kept for the title bar.
        const int room = screen->availableGeometry().height() - 40; // the title bar
        overflow = std::max(0, px(dialogHeight) - room);
    }
    // The area keeps at least one box of height. The overflow is then taken again as the amount
    // the area really shrank: content 900, dialog 1200 and room 1000 give an overflow of 200, an
    // area of 700 and a dialog of 1000.
    const int areaHeight = std::max(px(boxHeight), px(lastBottom + boxGap) - areaTop - overflow);
    overflow = (px(lastBottom + boxGap) - areaTop) - areaHeight;

    // The inner widget keeps the full height of its content, so the area scrolls over it.
    fields->resize(px(boxLeft + boxWidth), std::max(0, px(lastBottom + boxGap) - areaTop));
    FieldArea->setGeometry(0, areaTop, px(dialogWidth), areaHeight);
    FieldArea->setVerticalScrollBarPolicy(overflow > 0 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);

    // Everything below the area moves up by as much as the area shrank.
    ProgressBar->setGeometry(px(120), px(progressTop) - overflow, px(4755), px(progressHeight));
    CmdPrint->setGeometry(px(dialogWidth - 2 * buttonWidth - 360), px(printTop) - overflow, px(buttonWidth),
                          px(buttonHeight));
    CmdCancel->setGeometry(px(dialogWidth - buttonWidth - 240), px(printTop) - overflow, px(buttonWidth),
                           px(buttonHeight));
    setFixedSize(px(dialogWidth), px(dialogHeight) - overflow);
}

QString PrintParams::heading() const
{
    return TxtHeading->text();
}

void PrintParams::setProgress(const QString &text)
{
    ProgressBar->setText(text);
}

// m_chosen keeps the fields in the order they were checked.
void PrintParams::addtoList(const QString &field)
{
    m_chosen << field;
}

void PrintParams::RemoveFromList(const QString &field)
{
    m_chosen.removeOne(field);
}

void PrintParams::enableAll(bool enabled)
{
    // findChildren also reaches the boxes inside the scroll area. Cancel is turned back on while
    // busy so a cancel can still be requested.
    const auto children = findChildren<QWidget *>();
    for (QWidget *w : children)
        w->setEnabled(enabled);
    if (m_busy)
        CmdCancel->setEnabled(true);
}

// Escape and the Cancel button both come here; while busy, they only flag a cancel.
void PrintParams::reject()
{
    if (m_busy) {
        m_cancelRequested = true;
        return;
    }
    QDialog::reject();
}

// generate() is emitted while m_busy is true, so a second Print during the work returns at once.
// m_cancelRequested is reset for each run.
void PrintParams::onPrint()
{
    if (m_busy)
        return;
    if (m_chosen.isEmpty()) {
        m_services.message(QStringLiteral("Atleast one category is required for printing."),
                           QStringLiteral("No Category Selected"), MsgIcon::Exclamation);
        return;
    }
    m_busy = true;
    m_cancelRequested = false;
    emit generate();
    m_busy = false;
}

void PrintParams::showEvent(QShowEvent *event)
{
    // The label is set on every show, since BlnMakeWeb is fixed at construction.
    CmdPrint->setText(BlnMakeWeb ? QStringLiteral("Make Web") : QStringLiteral("Print"));
    if (QWidget *owner = parentWidget())
        centreOnOwner<QWidget>(this, owner);
    QDialog::showEvent(event);
}

void PrintParams::closeEvent(QCloseEvent *event)
{
    // Closing the window while the list is being made waits for it to end.
    if (m_busy) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

} // namespace kvl
