#include "common/BoxChecks.h"

#include <QLineEdit>

namespace kvl {

bool isInvalidEntry(QLineEdit *box, QStringView refusedChars, bool required, Services &services)
{
    const EntryCheck check = isInvalidEntry(box->text(), refusedChars, required);
    if (!check)
        return false;
    services.message(check.message());
    if (check.outcome == EntryCheck::RefusedChar)
        box->clear();
    box->setFocus();
    return true;
}

bool checkDateBox(QLineEdit *box, Services &services)
{
    if (checkDate(box->text(), services))
        return true;
    box->setFocus();
    return false;
}

} // namespace kvl
