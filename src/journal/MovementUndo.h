#pragma once

#include <QString>

namespace kvl {

class AppPaths;
class DataControl;

// Takes a movement of the stock journal back: a new movement of the kind Undo, whose `undoes` is
// the movement's id and whose change is the movement's change turned round, moves the entry's
// Quantity by that change and its Total by the movement's value turned round (a Total never goes
// below 0). The entry and the journal are written in one transaction on the entry's category
// file; when the data control is pointed at that file its connection is used and the entry is
// written through its record set, so the grid shows the new Quantity.
//
// An Undo is a movement like any other and can itself be taken back, which books the first change
// again. Each movement can be taken back once.
//
// Gives an empty text when it was done, or the message that refused it: the movement is not in
// the journal, its entry or its category was deleted, it was taken back already, or the Quantity
// would go below 0. Throws KvlError only when a file cannot be read or written.
QString undoMovement(DataControl &control, const AppPaths &paths, qint64 movementId);

} // namespace kvl
