#pragma once

class QLineEdit;
class QWidget;

namespace kvl {

class Services;

// The longest password the boxes take.
inline constexpr int PasswordLength = 12;

// A password box of the two password dialogs: "*" for every character, at most PasswordLength
// characters, red bold 9.75-point text.
QLineEdit *newPasswordBox(const char *name, QWidget *parent);

// The wait cursor while a password is hashed or checked (a fraction of a second), for the life
// of the object.
struct WaitCursor
{
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};


// "If you cancel,the application will quit.Are you sure you want to quit?" (Yes and No, No the
// default). Yes ends the program at once through Services::quit() and returns true; No returns
// false and the caller stays open.
bool askQuitApplication(Services &services);

} // namespace kvl
