#pragma once

#include "common/Services.h"

#include <QList>

#include <initializer_list>

class QComboBox;
class QWidget;

namespace kvl {

// What the backup dialogs share about their drive list.

// Fills the drive list with the desktop's drives and starts it at the drive that holds the current
// folder; returns the drives in list order.
QList<Drive> fillDriveList(Services &services, QComboBox &list);

// The chosen drive when it passes the drive check; otherwise shows "No Hard Drive Selected" and
// returns nothing.
const Drive *chosenHardDrive(Services &services, const QList<Drive> &drives, int index);

// Enables or disables the dialog's controls together: the normal pointer when enabling, the
// hourglass when disabling.
void enableTogether(QWidget &dialog, std::initializer_list<QWidget *> controls, bool flag);

} // namespace kvl
