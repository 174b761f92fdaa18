/*
 * Shows the shared no-records message as an exclamation box with an OK button, through the given
 * services.
 */
#include "Messages.h"

#include "Services.h"

namespace kvl {

void showNoRecords(Services &services)
{
    services.message(QStringLiteral("No records available to perform this task"), QStringLiteral("Empty Records"),
                     MsgIcon::Exclamation, MsgButtons::Ok);
}

} // namespace kvl
