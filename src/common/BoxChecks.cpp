/*
 * Applies the text checks of Validation to QLineEdit boxes and turns a refusal into the dialog
 * reaction. That reaction is a message, an emptied box for a refused character, and focus back in
 * the box.
 */
#include "common/BoxChecks.h"

#include <QLineEdit>

namespace kvl {

namespace {

bool refuse(QLineEdit *box, const EntryCheck &check, Services &services)
{
    // A check converts to true only when it refuses the text, so an accepted text shows nothing
    // and changes nothing.
    if (!check)
        return false;
    services.message(check.message());
    // Only a refused character empties the box; any other refusal leaves the typed text for the
    // user to correct.
    if (check.outcome == EntryCheck::RefusedChar)
        box->clear();
    box->setFocus();
    return true;
}

} // namespace

bool isInvalidEntry(QLineEdit *box, QStringView refusedChars, bool required, Services &services)
{
    return refuse(box, isInvalidEntry(box->text(), refusedChars, required), services);
}

bool isInvalidCategoryName(QLineEdit *box, Services &services)
{
    // The check's own message comes first; the general request for a valid name follows it.
    if (!refuse(box, checkCategoryName(box->text()), services))
        return false;
    services.message(QStringLiteral("Please provide a valid name."), QStringLiteral("Invalid name"),
                     MsgIcon::Exclamation);
    return true;
}

bool checkDateBox(QLineEdit *box, Services &services)
{
    // checkDate reports its refusal itself; here only the focus is put back.
    if (checkDate(box->text(), services))
        return true;
    box->setFocus();
    return false;
}

} // namespace kvl
