#pragma once

#include "SafeFiles.h"

#include <QString>
#include <exception>

namespace kvl {

// The one failure type of the program: an error number and its description.
// SQLite failures carry the extended result code, file failures an errno-style number.
class KvlError : public std::exception
{
public:
    KvlError(int number, QString description) : m_number(number), m_description(std::move(description)) {}

    int number() const noexcept { return m_number; }
    const QString &description() const noexcept { return m_description; }
    const char *what() const noexcept override;

    // The two-line text of the error report.
    QString reportText() const;

    // Common error numbers for failures that do not come from SQLite or the C library.
    enum Number : int {
        KeyNotUnique = 35602,   // a tree node key that is already present
        InvalidProcedureCall = 5,
        Overflow = 6,           // a number beyond what can be held
        FileNotFound = 53,
        PathNotFound = 76,
        PermissionDenied = 70,
        FileAlreadyExists = 58,
        BadFileName = 52,
        ValueTooLong = 3163,    // a text longer than a field can hold
        ItemNotFound = 3265,
        Unexpected = 440,
    };

private:
    int m_number;
    QString m_description;
    mutable QByteArray m_what;
};

// Throws a KvlError with the current errno and its text, prefixed by what was being done.
[[noreturn]] void throwErrno(const QString &what);

// Runs a step of the shared file routines; their failure becomes a KvlError with the same text.
template <class Step>
decltype(auto) fileStep(Step &&step)
{
    try {
        return step();
    } catch (const kfs::FileError &e) {
        throw KvlError(e.number() != 0 ? e.number() : int(KvlError::PermissionDenied), e.text());
    }
}

} // namespace kvl
