/*
 * Shared drive-list helpers for the backup dialogs: filling a combo box, checking the chosen
 * entry, and switching controls together with the cursor.
 */
#include "DriveChoice.h"

#include "FileBackup.h"

#include <QComboBox>
#include <QDir>
#include <QWidget>

namespace kvl {

QList<Drive> fillDriveList(Services &services, QComboBox &list)
{
    const QList<Drive> drives = services.drives();
    for (const Drive &d : drives)
        list.addItem(d.label);
    // The combo box and the returned list share indices, so a later currentIndex picks the
    // matching Drive.
    list.setCurrentIndex(driveIndexOf(drives, QDir::currentPath()));
    return drives;
}

const Drive *chosenHardDrive(Services &services, const QList<Drive> &drives, int index)
{
    // An index of -1, as from an empty list, falls to the message just like a failed drive check.
    if (index >= 0 && index < drives.size() && isHardDrive(drives.at(index)))
        return &drives.at(index);
    services.message(QStringLiteral("You can't make a backup at network or removable drives."),
                     QStringLiteral("No Hard Drive Selected"), MsgIcon::Exclamation);
    return nullptr;
}

void enableTogether(QWidget &dialog, std::initializer_list<QWidget *> controls, bool flag)
{
    for (QWidget *w : controls)
        w->setEnabled(flag);
    if (flag)
        dialog.unsetCursor();
    else
        dialog.setCursor(Qt::WaitCursor);
}

} // namespace kvl
