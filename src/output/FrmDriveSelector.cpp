/*
 * Runs the Select Drive dialog, which takes a drive and a page name for a new web page. The
 * constructor fills the combo box from the drives that services report and preselects the one
 * holding the data root, found by driveOf. CmdOK_Click checks the name, refuses a page that
 * already exists, makes the drive's page folder if needed, and only then calls the makePage
 * callback, while the dialog is still open. The dialog accepts only after that callback returns.
 * Escape is swallowed, so only Cancel rejects.
 */
#include "FrmDriveSelector.h"

#include "OutputFiles.h"
#include "common/AppContext.h"
#include "common/BoxChecks.h"
#include "common/KvlError.h"
#include "common/Twips.h"
#include "common/WindowLook.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <utility>

namespace kvl {

namespace {

// The drive that holds the folder: the one whose root is the longest beginning of its path.
int driveOf(const QList<Drive> &drives, const QString &folder)
{
    // A '/' is added to the folder path so that a folder equal to a drive root still matches that
    // root.
    const QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath()) + QLatin1Char('/');
    // When no root matches, the first drive is chosen if there is one; with no drives the result
    // is -1, which leaves the combo box with no selection and makes drive() empty.
    int best = drives.isEmpty() ? -1 : 0;
    qsizetype bestLength = -1;
    for (int i = 0; i < drives.size(); ++i) {
        QString root = QDir::cleanPath(drives[i].rootPath);
        // The trailing '/' keeps root "/mnt/da" from matching "/mnt/data/x". Example: roots "C:/"
        // and "C:/Data" with folder "C:/Data/Stock" both match, and the longer one, index 1, wins.
        if (!root.endsWith(QLatin1Char('/')))
            root += QLatin1Char('/');
        if (path.startsWith(root) && root.size() > bestLength) {
            best = i;
            bestLength = root.size();
        }
    }
    return best;
}

} // namespace

FrmDriveSelector::FrmDriveSelector(AppContext &context, MakePage makePage, QWidget *parent)
    : QDialog(parent, fixedToolWindow), m_ctx(context), m_makePage(std::move(makePage))
{
    setObjectName(QStringLiteral("FrmDriveSelector"));
    setWindowTitle(QStringLiteral("Select Drive"));
    setModal(true);
    setFixedSize(px(5400), px(1920));

    Label1 = new QLabel(QStringLiteral("Select Drive :"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    setTwipsGeometry(Label1, 120, 180, 1215, 255);
    Drive1 = new QComboBox(this);
    Drive1->setObjectName(QStringLiteral("Drive1"));
    setTwipsGeometry(Drive1, 1440, 120, 3780, 345);

    Label2 = new QLabel(QStringLiteral("Page Name :"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    setTwipsGeometry(Label2, 120, 660, 1215, 255);
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setMaxLength(maxNameLength);
    setTwipsGeometry(Text1, 1440, 600, 3780, 345);

    CmdOK = new QPushButton(QStringLiteral("OK"), this);
    CmdOK->setObjectName(QStringLiteral("CmdOK"));
    CmdOK->setDefault(true);
    setTwipsGeometry(CmdOK, 2640, 1200, 1215, 375);
    CmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    CmdCancel->setObjectName(QStringLiteral("CmdCancel"));
    CmdCancel->setAutoDefault(false);
    setTwipsGeometry(CmdCancel, 4005, 1200, 1215, 375);

    // m_drives keeps the same order as the combo items, so a combo index is also an index into
    // m_drives.
    m_drives = m_ctx.services().drives();
    for (const Drive &d : std::as_const(m_drives))
        Drive1->addItem(d.label.isEmpty() ? d.rootPath : d.label);
    // An empty data root path resolves to the working directory before matching.
    Drive1->setCurrentIndex(driveOf(m_drives, m_ctx.paths().dataRoot()));

    connect(CmdOK, &QPushButton::clicked, this, &FrmDriveSelector::CmdOK_Click);
    connect(CmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString FrmDriveSelector::drive() const
{
    const int i = Drive1->currentIndex();
    // The bounds check covers index -1, which the combo box has when nothing is selected.
    return i >= 0 && i < m_drives.size() ? m_drives[i].rootPath : QString();
}

void FrmDriveSelector::CmdOK_Click()
{
    Services &services = m_ctx.services();
    if (isInvalidEntry(Text1, RefusedChars::PageName, true, services))
        return;
    const QString name = Text1->text();
    const QString root = drive();
    // ready is set only when the lambda runs to its end. A thrown error or an existing page leaves
    // it false, so the dialog stays open.
    bool ready = false;
    runCommand(services, [&] {
        if (root.isEmpty() || !QFileInfo(root).isDir())
            throw KvlError(
                KvlError::PathNotFound,
                QStringLiteral("The drive \"%1\" is not ready.").arg(QDir::toNativeSeparators(Drive1->currentText())));
        if (QFileInfo::exists(webPagePath(root, name))) {
            services.message(QStringLiteral("A Page with this name already exists.Please provide a different name."),
                             QStringLiteral("Page Exists"), MsgIcon::Exclamation);
            // The clash is reported and the name cleared, but the dialog stays open so another
            // name can be typed.
            Text1->clear();
            Text1->setFocus();
            return;
        }
        const QString folder = webPageFolder(root);
        // The folder is created under the drive root with the same "InventoryWeb" name that
        // webPageFolder uses.
        if (!QFileInfo(folder).isDir() && !QDir(root).mkdir(QStringLiteral("InventoryWeb")))
            throw KvlError(
                KvlError::PermissionDenied,
                QStringLiteral("The folder \"%1\" could not be created.").arg(QDir::toNativeSeparators(folder)));
        ready = true;
    });
    if (!ready)
        return;
    // The callback runs before accept, so anything it shows can use this dialog as its parent
    // while the dialog is still modal.
    if (m_makePage)
        m_makePage(root, name);
    accept();
}

void FrmDriveSelector::showEvent(QShowEvent *event)
{
    if (QWidget *owner = parentWidget())
        centreOnOwner<QWidget>(this, owner);
    QDialog::showEvent(event);
}

void FrmDriveSelector::keyPressEvent(QKeyEvent *event)
{
    // Escape with a modifier still goes to QDialog.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept(); // Cancel is not the cancel button
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace kvl
