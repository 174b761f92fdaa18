/*
 * Supplies the parts of the desktop-services interface that are not left to each desktop. These
 * are the default save chooser, the answer list of each button set, the field-by-field message
 * overload that packs its arguments into a Message for the virtual overload, and the command
 * boundary that hands every thrown failure to the error report.
 */
#include "Services.h"

#include "KvlError.h"

namespace kvl {

QString Services::chooseSaveFile(const QString &, const QString &, const QString &)
{
    return {};
}

QList<MsgAnswer> answersOf(MsgButtons buttons)
{
    switch (buttons) {
    case MsgButtons::Ok: return {MsgAnswer::Ok};
    case MsgButtons::OkCancel: return {MsgAnswer::Ok, MsgAnswer::Cancel};
    case MsgButtons::YesNo: return {MsgAnswer::Yes, MsgAnswer::No};
    case MsgButtons::YesNoCancel: return {MsgAnswer::Yes, MsgAnswer::No, MsgAnswer::Cancel};
    case MsgButtons::RetryCancel: return {MsgAnswer::Retry, MsgAnswer::Cancel};
    }
    // Reached only with a value outside the enum, such as one cast from an int; such a set counts
    // as a lone OK.
    return {MsgAnswer::Ok};
}

MsgAnswer Services::message(const QString &text, const QString &title, MsgIcon icon, MsgButtons buttons,
                            int defaultButton)
{
    return message(Message{text, title, icon, buttons, defaultButton});
}

bool runCommand(Services &services, const std::function<void()> &command)
{
    try {
        command();
        return true;
    } catch (const KvlError &e) {
        services.errorReport(e);
    } catch (const std::exception &e) {
        // Any other standard exception becomes an Unexpected KvlError carrying what() decoded as
        // local 8-bit text, so the report always receives a KvlError.
        services.errorReport(KvlError(KvlError::Unexpected, QString::fromLocal8Bit(e.what())));
    }
    return false;
}

} // namespace kvl
