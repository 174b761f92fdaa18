#pragma once

#include "common/Validation.h"

class QLineEdit;

namespace kvl {

class Services;

// The character check on a text box, as every dialog's OK runs it: on a refusal the check's
// message is shown (exclamation, OK), a box holding a refused character is emptied, the focus
// is put into the box and the result is true; the caller then stops and stays open. An
// accepted box is left untouched and nothing is shown.
//
//     if (isInvalidEntry(TxtCat, RefusedChars::CategoryName, true, ctx.services()))
//         return;
bool isInvalidEntry(QLineEdit *box, QStringView refusedChars, bool required, Services &services);

// The name check of the category dialogs (checkCategoryName) on a text box, shown as
// isInvalidEntry shows it; a refused name is followed by "Please provide a valid name.".
bool isInvalidCategoryName(QLineEdit *box, Services &services);

// The date check on a text box: on a refusal shows the reason titled "Invalid Date Format",
// puts the focus back into the box and returns false. The text is left as it stands.
bool checkDateBox(QLineEdit *box, Services &services);

} // namespace kvl
