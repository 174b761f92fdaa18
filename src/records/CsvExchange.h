#pragma once

#include "store/EntryCodes.h"

#include <QString>
#include <QStringConverter>
#include <QHash>
#include <QStringList>
#include <QVector>
#include <functional>
#include <memory>

class QIODevice;

namespace kvl {

class Database;
class RecordSet;

// CSV files as RFC 4180 describes them, in UTF-8: one record per line, fields separated by
// commas, a field that holds a comma, a double quote, a line break or blanks at either end
// written in double quotes with inner quotes doubled. The first record names the fields.

// A value that a spreadsheet would take for a formula (it begins with "=", "+", "-", "@", a tab
// or a CR) is written with a leading "'", unless it is a plain number; reading takes one such
// "'" off again. Values that begin with "'" before such a character get one more, so that every
// value comes back as it was.
bool startsLikeFormula(QStringView value);
QString guardFormula(const QString &value);
QString unguardFormula(const QString &value);

// Progress of a long run: how much is done of the whole. Returning false cancels the run.
using CsvProgress = std::function<bool(qint64 done, qint64 total)>;

// Writes records to a device, each ended by CR LF.
class CsvWriter
{
public:
    explicit CsvWriter(QIODevice &out) : m_out(out) {}
    // Throws KvlError when the device refuses the text.
    void writeRecord(const QStringList &fields);
    // One field as it stands in a CSV file.
    static QString quoteField(const QString &field);

private:
    QIODevice &m_out;
    QString m_line;
};

// Reads records from a device as a stream: memory holds one record and one block of the file.
// Any input is safe: a malformed file ends the reading with error() saying what and where.
class CsvReader
{
public:
    // Limits: no value longer than a table's field holds, no line longer than 64 K characters,
    // so a record never takes more than a few hundred KB whatever the file.
    static constexpr qsizetype MaxFieldLength = 255;
    static constexpr qsizetype MaxLineLength = 64 * 1024;

    explicit CsvReader(QIODevice &in);
    // The next record; false at the end of the input or on a malformed file (error() is then
    // set). A UTF-8 byte-order mark at the start is skipped.
    bool readRecord(QStringList &fields);
    // The line of the file on which the last record read begins (the first line is 1).
    qint64 recordLine() const { return m_recordLine; }
    // Why reading stopped early; empty at a normal end.
    const QString &error() const { return m_error; }
    // The same in parts, where the fault lies in one value: its line, its column (the first is 1)
    // and the reason without the place. errorColumn() is 0 for a fault of no single value.
    qint64 errorLine() const { return m_errorLine; }
    int errorColumn() const { return m_errorColumn; }
    const QString &errorText() const { return m_errorText; }
    // The bytes taken from the device so far.
    qint64 bytesRead() const { return m_bytesRead; }

private:
    bool fill();
    bool get(QChar &c);
    bool peekIs(QChar c);
    void takeRun(QString &field, qsizetype &length, bool quoted);
    void endOfLine(QChar c);
    bool fail(const QString &message);
    bool failInValue(qint64 line, int column, const QString &text);

    QIODevice &m_in;
    QStringDecoder m_decoder{QStringConverter::Utf8};
    QString m_buffer;
    qsizetype m_pos = 0;
    qint64 m_line = 1;
    qint64 m_recordLine = 0;
    qint64 m_bytesRead = 0;
    QByteArray m_tail; // the last bytes read, to tell a character cut off at the end
    QString m_error;
    qint64 m_errorLine = 0;
    int m_errorColumn = 0;
    QString m_errorText;
};

// The name of the column that holds the entries' codes in a CSV file, after the fields.
inline const QString CsvCodesColumn = QStringLiteral("Codes");

// Writes every row and field of a record set (the grid's rows: a whole table or a search
// result, in the order shown) to a CSV file with a header of the field names, each row written
// as the record set's walk reads it (RecordSet::walk: a row gone from the table since the record
// set read it gives empty values). The file is replaced whole, only when every row is written.
// Returns the number of rows written, or -1 when the progress callback cancelled (nothing is
// written then). Throws KvlError.
qint64 exportCsv(const RecordSet &records, const QString &path, const CsvProgress &progress = {});
// The same, for callers that hold the record set's database: when an entry of the rows written
// holds a code, the file has one more column, "Codes", with each entry's codes in the order they
// were given, "code" for a pack of 1 and "code*pack" otherwise, separated by "; ".
qint64 exportCsv(const RecordSet &records, Database &db, const QString &path, const CsvProgress &progress = {});

// Where a CSV file was refused: the file's line, the field and why.
struct CsvProblem
{
    qint64 line = 0; // 0 when the problem is not on one line
    QString field;
    QString text;
    // "Line 12, field "Date": Invalid Month.Please enter between 1 && 12"
    QString describe() const;
};

// Adds the entries of a CSV file to a category's table. Every value passes the entry form's
// checks of a new entry (records/EntryValues.h); fields the file does not have get the form's
// defaults, and columns that are no field of the table are left out. A column "Codes" (letter
// case ignored; after a field of that name, the second such column) holds the codes to give each
// entry: "code" or "code*pack" (a pack of 1 to 100000), separated by ";". Each code must pass
// checkCode, be held by no entry of the data folder and stand only once in the file. Either every
// line is added with its codes and its Import movement in the stock journal, in one transaction,
// or nothing is (also when the journal cannot take the movements).
class CsvImport
{
public:
    CsvImport(const QString &path, QStringList tableFields);
    ~CsvImport();

    // How to find who holds a code. Without it, a file that gives codes is refused: a code is
    // given only when it is known to be free in the whole data folder.
    void setCodeHolderOf(CodeHolderOf holderOf) { m_holderOf = std::move(holderOf); }

    // Opens the file and reads its header. False when the file cannot be read, has no header,
    // names a field twice, or lacks a field that has no default (problem() says which).
    bool open();
    // After open(): the header's names that are no field of the table, and the fields that
    // the file lacks and that will get the entry form's default.
    const QStringList &unknownColumns() const { return m_unknown; }
    const QStringList &defaultedFields() const { return m_defaulted; }

    // Checks every line and adds them all, or nothing when a line is refused, the file is
    // malformed, the database fails or the progress callback cancels. progress gets bytes read
    // of the file's size. Returns true when the entries were added.
    bool run(Database &db, const QString &table, const CsvProgress &progress = {});
    qint64 added() const { return m_added; }
    bool cancelled() const { return m_cancelled; }
    const CsvProblem &problem() const { return m_problem; }

private:
    bool refuse(qint64 line, const QString &field, const QString &text);
    struct LineCode;
    // The codes of one line's "Codes" value, checked; false (with the problem set) for a bad one.
    bool readCodes(qint64 line, const QString &value, QList<LineCode> &codes);

    QString m_path;
    QStringList m_fields;
    QStringList m_header;
    struct Open;
    std::unique_ptr<Open> m_open;
    QVector<int> m_columnOf; // per table field: its column in the file, or -1 for the default
    QStringList m_defaults;  // per table field: the default used when the file lacks it
    QStringList m_unknown;
    QStringList m_defaulted;
    int m_codesColumn = -1;
    CodeHolderOf m_holderOf;
    QHash<QString, qint64> m_codeLines; // each code of the file so far, with its line
    qint64 m_added = 0;
    bool m_cancelled = false;
    CsvProblem m_problem;
};

} // namespace kvl
