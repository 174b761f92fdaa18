#include "FrmTotal.h"

#include "WalkFeedback.h"
#include "common/AppContext.h"
#include "common/KvlError.h"
#include "common/Services.h"

#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace kvl {

namespace {

QFont amountFont()
{
    QFont f(QStringLiteral("Times New Roman"));
    f.setStyleHint(QFont::Serif);
    f.setPointSizeF(14.25);
    f.setBold(true);
    return f;
}

} // namespace

FrmTotal::FrmTotal(AppContext &context, int selectedLevel, QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_ctx(context), m_level(selectedLevel)
{
    setObjectName(QStringLiteral("FrmTotal"));
    setWindowTitle(QStringLiteral("Total Stock Amount"));
    setModal(true);

    Frame1 = new QGroupBox(QStringLiteral("Calculate Total For : "), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Option1 = new QRadioButton(QStringLiteral("Current Category"), Frame1);
    Option1->setObjectName(QStringLiteral("Option1"));
    Option2 = new QRadioButton(QStringLiteral("Selected Category"), Frame1);
    Option2->setObjectName(QStringLiteral("Option2"));
    Option3 = new QRadioButton(QStringLiteral("All Categories"), Frame1);
    Option3->setObjectName(QStringLiteral("Option3"));
    auto *options = new QVBoxLayout(Frame1);
    options->addWidget(Option1);
    options->addWidget(Option2);
    options->addWidget(Option3);

    Label1 = new QLabel(QStringLiteral("TOTAL AMOUNT :"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(amountFont());
    LblAmount = new QLabel(this);
    LblAmount->setObjectName(QStringLiteral("LblAmount"));
    LblAmount->setFont(amountFont());
    LblAmount->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));
    LblAmount->setTextInteractionFlags(Qt::NoTextInteraction);
    // Blinking must not move the other controls about.
    QSizePolicy keep = LblAmount->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    LblAmount->setSizePolicy(keep);
    LblAmount->setMinimumWidth(220);

    CmdShow = new QPushButton(QStringLiteral("&Show"), this);
    CmdShow->setObjectName(QStringLiteral("CmdShow"));
    CmdShow->setAutoDefault(false); // Enter always closes the dialog
    cmdClose = new QPushButton(QStringLiteral("Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setDefault(true);

    PrgWalk = new QProgressBar(this);
    PrgWalk->setObjectName(QStringLiteral("PrgWalk"));
    QSizePolicy keepBar = PrgWalk->sizePolicy();
    keepBar.setRetainSizeWhenHidden(true);
    PrgWalk->setSizePolicy(keepBar);
    PrgWalk->hide();

    auto *amount = new QHBoxLayout;
    amount->addWidget(Label1);
    amount->addWidget(LblAmount, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(PrgWalk, 1);
    buttons->addWidget(CmdShow);
    buttons->addWidget(cmdClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Frame1);
    layout->addLayout(amount);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(500);
    connect(Timer1, &QTimer::timeout, this, [this] { LblAmount->setVisible(!LblAmount->isVisible()); });
    Timer1->start();

    connect(CmdShow, &QPushButton::clicked, this, &FrmTotal::onShow);
    connect(cmdClose, &QPushButton::clicked, this, &FrmTotal::reject);

    selectScope(1);
    adjustSize();
    if (parent)
        move(parent->window()->geometry().center() - rect().center());
}

QRadioButton *FrmTotal::scopeOption(int op) const
{
    return op == 1 ? Option1 : op == 2 ? Option2 : Option3;
}

void FrmTotal::selectScope(int op)
{
    OP = op;
    scopeOption(op)->setChecked(true);
}

void FrmTotal::disableScope(int op)
{
    scopeOption(op)->setEnabled(false);
}

void FrmTotal::enableControls(bool flag)
{
    // While a walk runs every control is off; afterwards each option gets back its own state,
    // so an option the Total command disabled stays disabled.
    if (!flag) {
        m_optionEnabled[0] = Option1->isEnabled();
        m_optionEnabled[1] = Option2->isEnabled();
        m_optionEnabled[2] = Option3->isEnabled();
    }
    Option1->setEnabled(flag && m_optionEnabled[0]);
    Option2->setEnabled(flag && m_optionEnabled[1]);
    Option3->setEnabled(flag && m_optionEnabled[2]);
    CmdShow->setEnabled(flag);
    cmdClose->setEnabled(flag);
    if (flag)
        unsetCursor();
    else
        setCursor(Qt::WaitCursor);
}

void FrmTotal::showAmount()
{
    LblAmount->setText(QStringLiteral("Rs. ") + formatAmount(m_walk.total()));
}

void FrmTotal::getTotalForCurrentCat(const QString &dbPath)
{
    const QVariant sum = kvl::getTotalForCurrentCat(dbPath, m_ctx.current.categoryTable);
    LblAmount->setText(QStringLiteral("Rs. ") + (sum.isNull() ? QString() : formatAmount(sum.toDouble())));
}

void FrmTotal::getTotalForAllCategories(const QString &dbPath)
{
    m_walk.getTotalForAllCategories(dbPath);
}

void FrmTotal::calculateGrandTotal(const QString &folderPath)
{
    m_walk.calculateGrandTotal(folderPath);
}

void FrmTotal::onShow()
{
    // The checked option, however it was checked (a click, the keyboard, an accessibility tool).
    OP = Option1->isChecked() ? 1 : Option2->isChecked() ? 2 : 3;
    m_walk.reset();
    Services &services = m_ctx.services();
    enableControls(false);
    {
        ProgressBarFeedback feedback(PrgWalk);
        m_walk.setProgress(&feedback);
        runCommand(services, [&] {
            switch (OP) {
            case 1:
                getTotalForCurrentCat(m_ctx.current.categoryDbPath + QStringLiteral(".mdb"));
                break;
            case 2:
                if (m_level == 2)
                    getTotalForAllCategories(m_ctx.current.categoryDbPath + QStringLiteral(".mdb"));
                else if (m_level == 1)
                    calculateGrandTotal(m_ctx.current.mainFolderPath);
                else
                    return; // nothing to compute at another level; the label keeps its text
                showAmount();
                break;
            case 3:
                m_walk.totalAllCategories(m_ctx.paths().dataFolder());
                showAmount();
                break;
            }
        });
        m_walk.setProgress(nullptr);
    }
    enableControls(true);
    reportSkippedFiles(services, m_walk.skipped());
}

void FrmTotal::done(int result)
{
    Timer1->stop();
    m_walk.reset();
    QDialog::done(result);
}

} // namespace kvl
