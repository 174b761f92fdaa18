#include "CsvExchange.h"

#include "common/KvlError.h"
#include "common/TextLines.h"
#include "records/EntryValues.h"
#include "store/Database.h"
#include "store/EntryCodes.h"
#include "store/ItemCode.h"
#include "store/Journal.h"
#include "store/RecordSet.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>
#include <array>
#include <optional>

namespace kvl {

namespace {

constexpr qint64 BlockSize = 64 * 1024;
constexpr int ProgressEvery = 500; // rows between two progress reports

bool needsQuotes(const QString &field)
{
    if (field.isEmpty())
        return false;
    if (field.front().isSpace() || field.back().isSpace())
        return true;
    for (const QChar c : field) {
        if (c == u',' || c == u'"' || c == u'\r' || c == u'\n')
            return true;
    }
    return false;
}

KvlError fileError(const QFileDevice &file, const QString &what)
{
    return KvlError(file.error() == QFileDevice::PermissionsError ? int(KvlError::PermissionDenied)
                                                                  : int(KvlError::PathNotFound),
                    QStringLiteral("%1 '%2': %3").arg(what, file.fileName(), file.errorString()));
}

} // namespace

// ---- Writing ----------------------------------------------------------------------------------

namespace {

// A value that begins, after any guards already there, with a character a spreadsheet takes for
// the start of a formula; the same test for text and for UTF-8 bytes.
template<typename Text> bool formulaStart(const Text &value)
{
    qsizetype i = 0;
    while (i < value.size() && value[i] == '\'')
        ++i; // a guard already there is guarded once more, so that reading takes off only one
    if (i == value.size())
        return false;
    const auto c = value[i];
    return c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r';
}

} // namespace

bool startsLikeFormula(QStringView value)
{
    return formulaStart(value);
}

namespace {

// A number as a spreadsheet reads it anyway: a sign, digits and at most one full stop.
bool isPlainNumber(QStringView value)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
    return number.match(value.toString()).hasMatch();
}

} // namespace

QString guardFormula(const QString &value)
{
    if (startsLikeFormula(value) && !isPlainNumber(value))
        return u'\'' + value;
    return value;
}

QString unguardFormula(const QString &value)
{
    if (value.startsWith(u'\'') && startsLikeFormula(value))
        return value.mid(1);
    return value;
}

QString CsvWriter::quoteField(const QString &field)
{
    if (!needsQuotes(field))
        return field;
    QString quoted = field;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

void CsvWriter::writeRecord(const QStringList &fields)
{
    m_line.clear();
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            m_line += u',';
        m_line += quoteField(fields[i]);
    }
    m_line += QLatin1String("\r\n");
    writeAllBytes(m_out, m_line.toUtf8(), QStringLiteral("The file cannot be written"));
}

namespace {

const QString CannotWrite = QStringLiteral("The file cannot be written");

// CSV text in the making, written in place.
class CsvBytes
{
public:
    // Room for `size` more bytes; wrote() then tells where the bytes written there end.
    char *room(qsizetype size)
    {
        if (m_used + size > m_bytes.size())
            m_bytes.resize(std::max(2 * m_bytes.size(), m_used + size));
        return m_bytes.data() + m_used;
    }
    void wrote(const char *end) { m_used = end - m_bytes.constData(); }

    void append(QByteArrayView bytes)
    {
        if (bytes.isEmpty())
            return;
        char *p = room(bytes.size());
        memcpy(p, bytes.data(), size_t(bytes.size()));
        wrote(p + bytes.size());
    }

    qsizetype size() const { return m_used; }
    QByteArrayView view(qsizetype from, qsizetype to) const { return {m_bytes.constData() + from, to - from}; }
    void clear() { m_used = 0; }

protected:
    QByteArray m_bytes;
    qsizetype m_used = 0;
};

// The CSV file being written: records gather in memory and go to the file in large blocks, and
// the file replaces the old one only when every row is in.
class CsvOut : public CsvBytes
{
public:
    CsvOut(const QString &path, int rows, const CsvProgress &progress)
        : m_file(path), m_rows(rows), m_progress(progress)
    {
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            throw fileError(m_file, CannotWrite);
        m_bytes.resize(FlushSize + 64 * 1024);
    }

    // Begins the next row; false when the progress callback cancels.
    bool nextRow()
    {
        if (m_progress && m_row % ProgressEvery == 0 && !m_progress(m_row, m_rows))
            return false;
        ++m_row;
        return true;
    }

    void endRecord()
    {
        append("\r\n");
        if (m_used >= FlushSize)
            flush();
    }

    // Returns the number of rows written.
    qint64 commit()
    {
        flush();
        if (!m_file.commit())
            throw fileError(m_file, CannotWrite);
        if (m_progress)
            m_progress(m_row, m_row);
        return m_row;
    }

    void cancel() { m_file.cancelWriting(); }

private:
    static constexpr qsizetype FlushSize = 256 * 1024;

    void flush()
    {
        writeAllBytes(m_file, QByteArray::fromRawData(m_bytes.constData(), m_used), CannotWrite);
        m_used = 0;
    }

    QSaveFile m_file;
    int m_row = 0;
    int m_rows;
    const CsvProgress &m_progress;
};

// Appends a value as an exported field: guarded against formulas, quoted where needed, in UTF-8.
void appendValue(CsvBytes &out, const QString &value)
{
    out.append(CsvWriter::quoteField(guardFormula(value)).toUtf8());
}

// What a byte of a value asks for: quotes around the value, or the way of a text (not ASCII).
constexpr unsigned char AsksQuotes = 1;
constexpr unsigned char NotAscii = 2;
constexpr auto ByteKinds = [] {
    std::array<unsigned char, 256> kinds{};
    kinds[','] = kinds['"'] = kinds['\r'] = kinds['\n'] = AsksQuotes;
    for (int b = 0x80; b < 256; ++b)
        kinds[b] = NotAscii;
    return kinds;
}();

// The same for a value read from the engine as UTF-8. A value that needs no guard is written from
// its bytes as they stand when they are ASCII, or UTF-8 that begins and ends in ASCII (so that no
// blank of another script stands at either end); anything else takes the way of a text above, so
// both give the same field.
void appendValue(CsvBytes &out, QByteArrayView utf8)
{
    if (utf8.isEmpty())
        return;
    unsigned kinds = 0;
    for (const char ch : utf8)
        kinds |= ByteKinds[static_cast<unsigned char>(ch)];
    const auto ascii = [](char c) { return static_cast<unsigned char>(c) < 0x80; };
    if (((kinds & NotAscii) && (!ascii(utf8.front()) || !ascii(utf8.back()) || !utf8.isValidUtf8())) ||
        formulaStart(utf8))
        return appendValue(out, QString::fromUtf8(utf8));
    const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    if (!(kinds & AsksQuotes) && !blank(utf8.front()) && !blank(utf8.back()))
        return out.append(utf8);
    // At most every byte twice and two quotes.
    char *p = out.room(2 * utf8.size() + 2);
    *p++ = '"';
    for (const char ch : utf8) {
        *p++ = ch;
        if (ch == '"')
            *p++ = ch;
    }
    *p++ = '"';
    out.wrote(p);
}

// Writes the header and `rows` records that writeRows appends, each begun with nextRow().
qint64 writeCsvFile(const QStringList &fields, int rows, const QString &path, const CsvProgress &progress,
                    const std::function<bool(CsvOut &out)> &writeRows)
{
    CsvOut out(path, rows, progress);
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out.append(",");
        out.append(CsvWriter::quoteField(fields[i]).toUtf8());
    }
    out.endRecord();
    if (!writeRows(out)) {
        out.cancel();
        return -1;
    }
    return out.commit();
}

} // namespace

namespace {

// The codes of a table's entries as an exported "Codes" value, by rowid; empty when no entry
// holds one.
QHash<qint64, QString> exportedCodes(Database &db, const QString &table)
{
    QHash<qint64, QString> codes;
    if (table.isEmpty() || !db.hasTable(entryCodes::tableName()))
        return codes;
    db.walk(QStringLiteral("SELECT entry, code, pack FROM %1 WHERE tbl = ? COLLATE NOCASE ORDER BY rowid")
                .arg(quoteName(entryCodes::tableName())),
            {table}, [&](const RowView &row) {
                QString &value = codes[row.integer(0)];
                if (!value.isEmpty())
                    value += QStringLiteral("; ");
                const QString code = QString::fromUtf8(row.text(1));
                const qint64 pack = row.integer(2);
                // A code that holds "*" itself always shows its pack, so that reading it back
                // takes the last "*" for the pack.
                value += pack == 1 && !code.contains(u'*') ? code : code + u'*' + QString::number(pack);
                return true;
            });
    return codes;
}

qint64 writeRecords(const RecordSet &records, const QHash<qint64, QString> &codes, const QString &path,
                    const CsvProgress &progress)
{
    QStringList fields = records.fieldNames();
    const int columns = int(fields.size());
    if (!codes.isEmpty())
        fields << CsvCodesColumn;
    int row = 0;
    return writeCsvFile(fields, records.recordCount(), path, progress, [&](CsvOut &out) {
        return records.walk([&](const WalkedRecord &record) {
            if (!out.nextRow())
                return false;
            for (int column = 0; column < columns; ++column) {
                if (column > 0)
                    out.append(",");
                appendValue(out, record.text(column));
            }
            if (!codes.isEmpty()) {
                out.append(",");
                appendValue(out, codes.value(records.rowidAt(row)));
            }
            ++row;
            out.endRecord();
            return true;
        });
    });
}

} // namespace

qint64 exportCsv(const RecordSet &records, const QString &path, const CsvProgress &progress)
{
    return writeRecords(records, {}, path, progress);
}

qint64 exportCsv(const RecordSet &records, Database &db, const QString &path, const CsvProgress &progress)
{
    const QHash<qint64, QString> codes =
        records.isUpdatable() ? exportedCodes(db, records.tableName()) : QHash<qint64, QString>();
    return writeRecords(records, codes, path, progress);
}

// ---- Reading ----------------------------------------------------------------------------------

CsvReader::CsvReader(QIODevice &in) : m_in(in) {}

namespace {

// True when the bytes end inside a UTF-8 character: a lead byte wants more bytes than follow it.
bool endsInsideCharacter(const QByteArray &bytes)
{
    for (qsizetype back = 1; back <= std::min<qsizetype>(4, bytes.size()); ++back) {
        const auto b = static_cast<unsigned char>(bytes.at(bytes.size() - back));
        if ((b & 0xC0) == 0x80)
            continue; // a continuation byte: the lead is further back
        const int length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        return length > back;
    }
    return false;
}

} // namespace

bool CsvReader::fill()
{
    while (m_pos >= m_buffer.size()) {
        const QByteArray bytes = m_in.read(BlockSize);
        if (bytes.isEmpty())
            return false;
        m_bytesRead += bytes.size();
        m_tail = bytes.right(4);
        m_buffer = m_decoder.decode(bytes);
        m_pos = 0;
        if (m_decoder.hasError()) {
            const qsizetype bad = m_buffer.indexOf(QChar::ReplacementCharacter);
            const qint64 line = m_line + QStringView(m_buffer).first(bad < 0 ? 0 : bad).count(u'\n');
            return fail(QStringLiteral("Line %1 is not UTF-8 text.").arg(line));
        }
    }
    return true;
}

bool CsvReader::get(QChar &c)
{
    if (!m_error.isEmpty() || !fill())
        return false;
    c = m_buffer.at(m_pos++);
    return true;
}

bool CsvReader::peekIs(QChar c)
{
    return m_error.isEmpty() && fill() && m_buffer.at(m_pos) == c;
}

// A CR LF pair, a LF or a CR alone end a line.
void CsvReader::endOfLine(QChar c)
{
    if (c == u'\r' && peekIs(u'\n'))
        ++m_pos;
    ++m_line;
}

bool CsvReader::fail(const QString &message)
{
    if (m_error.isEmpty())
        m_error = message;
    return false;
}

bool CsvReader::failInValue(qint64 line, int column, const QString &text)
{
    if (m_error.isEmpty()) {
        m_errorLine = line;
        m_errorColumn = column;
        m_errorText = text;
    }
    return fail(QStringLiteral("Line %1, field %2: %3").arg(line).arg(column).arg(text));
}

// Takes the ordinary characters that follow in the buffer into the field at once, as many as the
// loop of readRecord() would take one by one before it meets a character that means more than
// itself or a limit.
void CsvReader::takeRun(QString &field, qsizetype &length, bool quoted)
{
    const qsizetype most = std::min(MaxLineLength - length, MaxFieldLength + 1 - field.size());
    const qsizetype end = std::min(m_buffer.size(), m_pos + std::max<qsizetype>(0, most));
    const QChar *data = m_buffer.constData();
    qsizetype i = m_pos;
    while (i < end) {
        const char16_t u = data[i].unicode();
        if (u == u'"' || u == u'\r' || u == u'\n' || u == 0 || (u == u',' && !quoted))
            break;
        ++i;
    }
    field.append(data + m_pos, i - m_pos);
    length += i - m_pos;
    m_pos = i;
}

bool CsvReader::readRecord(QStringList &fields)
{
    fields.clear();
    const auto cutOff = [&](qint64 line) {
        return failInValue(line, int(fields.size()) + 1, QStringLiteral("The file ends inside a character."));
    };
    QString field;
    const auto valueTooLong = [&] {
        return failInValue(m_recordLine, int(fields.size()) + 1,
                           QStringLiteral("The value is longer than %1 characters.").arg(MaxFieldLength));
    };
    QChar c;
    if (!get(c)) {
        if (m_error.isEmpty() && endsInsideCharacter(m_tail))
            return cutOff(m_line);
        return false;
    }
    m_recordLine = m_line;
    enum { FieldStart, Plain, Quoted, QuoteInQuoted } state = FieldStart;
    qint64 quoteLine = m_line;
    qsizetype length = 0; // characters of the record so far
    auto endField = [&] {
        fields << field;
        field.clear();
        return true;
    };
    for (;;) {
        if (++length > MaxLineLength)
            return fail(QStringLiteral("Line %1 is longer than %2 characters.").arg(m_recordLine).arg(MaxLineLength));
        if (field.size() > MaxFieldLength)
            return valueTooLong();
        if (c.unicode() == 0)
            return failInValue(m_recordLine, int(fields.size()) + 1, QStringLiteral("The value holds a zero byte."));
        const bool lineEnd = c == u'\r' || c == u'\n';
        if (state != Quoted && (c == u',' || lineEnd)) {
            // The end of a value outside quotes: a comma, or the end of the record.
            if (!endField())
                return false;
            if (lineEnd) {
                endOfLine(c);
                return true;
            }
            state = FieldStart;
        } else {
            switch (state) {
            case FieldStart:
            case Plain:
                if (c == u'"') {
                    if (state == Plain)
                        return fail(QStringLiteral("Line %1: a double quote stands inside a value that does not "
                                                   "begin with one.")
                                        .arg(m_line));
                    state = Quoted;
                    quoteLine = m_line;
                } else {
                    field += c;
                    state = Plain;
                    takeRun(field, length, false);
                }
                break;
            case Quoted:
                if (c == u'"') {
                    state = QuoteInQuoted;
                } else {
                    field += c;
                    if (c == u'\n' || (c == u'\r' && !peekIs(u'\n')))
                        ++m_line;
                    else
                        takeRun(field, length, true);
                }
                break;
            case QuoteInQuoted:
                if (c != u'"')
                    return fail(
                        QStringLiteral("Line %1: text follows the closing double quote of a value.").arg(m_line));
                field += c;
                state = Quoted;
                break;
            }
        }
        if (!get(c)) {
            if (!m_error.isEmpty())
                return false;
            if (endsInsideCharacter(m_tail))
                return cutOff(m_recordLine);
            if (state == Quoted)
                return fail(QStringLiteral("The quoted value that begins on line %1 is not closed.").arg(quoteLine));
            if (field.size() > MaxFieldLength)
                return valueTooLong();
            return endField();
        }
    }
}

// ---- Import -----------------------------------------------------------------------------------

QString CsvProblem::describe() const
{
    QString where;
    if (line > 0)
        where = QStringLiteral("Line %1").arg(line);
    if (!field.isEmpty())
        where += (where.isEmpty() ? QStringLiteral("Field \"%1\"") : QStringLiteral(", field \"%1\"")).arg(field);
    return where.isEmpty() ? text : where + QStringLiteral(": ") + text;
}

struct CsvImport::Open
{
    QFile file;
    CsvReader reader{file};
};

CsvImport::CsvImport(const QString &path, QStringList tableFields) : m_path(path), m_fields(std::move(tableFields)) {}

CsvImport::~CsvImport() = default;

bool CsvImport::refuse(qint64 line, const QString &field, const QString &text)
{
    m_problem = {line, field, text};
    return false;
}

bool CsvImport::open()
{
    m_open = std::make_unique<Open>();
    m_open->file.setFileName(m_path);
    if (!m_open->file.open(QIODevice::ReadOnly))
        return refuse(0, {},
                      QStringLiteral("The file '%1' cannot be read: %2").arg(m_path, m_open->file.errorString()));

    QStringList &header = m_header;
    if (!m_open->reader.readRecord(header)) {
        const QString why = m_open->reader.error();
        return refuse(0, {}, why.isEmpty() ? QStringLiteral("The file is empty: it has no line of field names.") : why);
    }

    // Header names match the table's fields exactly, or else ignoring letter case.
    QHash<QString, int> fieldOf;
    for (int i = 0; i < m_fields.size(); ++i)
        fieldOf.insert(m_fields[i].toCaseFolded(), i);
    m_columnOf = QVector<int>(m_fields.size(), -1);
    m_codesColumn = -1;
    const QString named2 = QStringLiteral("The field is named twice in the line of field names.");
    for (int column = 0; column < header.size(); ++column) {
        const QString name = header[column];
        int field = int(m_fields.indexOf(name));
        if (field < 0)
            field = fieldOf.value(name.toCaseFolded(), -1);
        // The codes' column: by its name, or the second of that name where a field takes it.
        const bool codes = name.compare(CsvCodesColumn, Qt::CaseInsensitive) == 0;
        if (codes && (field < 0 || m_columnOf[field] >= 0)) {
            if (m_codesColumn >= 0)
                return refuse(1, name, named2);
            m_codesColumn = column;
            continue;
        }
        if (field < 0) {
            m_unknown << name;
            continue;
        }
        if (m_columnOf[field] >= 0)
            return refuse(1, m_fields[field], named2);
        m_columnOf[field] = column;
    }

    QStringList missing;
    m_defaults = QStringList(m_fields.size());
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_columnOf[i] >= 0)
            continue;
        if (const auto value = newEntryDefault(m_fields[i])) {
            m_defaults[i] = *value;
            m_defaulted << m_fields[i];
        } else {
            missing << m_fields[i];
        }
    }
    if (!missing.isEmpty())
        return refuse(0, {},
                      QStringLiteral("The file has no column for %1. Every entry needs a value there.")
                          .arg(QLatin1Char('"') + missing.join(QStringLiteral("\", \"")) + QLatin1Char('"')));
    return true;
}

struct CsvImport::LineCode
{
    QString text;
    int pack = 1;
};

bool CsvImport::readCodes(qint64 line, const QString &value, QList<LineCode> &codes)
{
    codes.clear();
    const QString &column = m_header[m_codesColumn];
    for (const QString &piece : value.split(u';')) {
        if (piece.trimmed().isEmpty())
            continue;
        const PackedCodeCheck packed = checkPackedCode(piece);
        if (!packed.ok())
            return refuse(line, column, packed.problem());
        const int pack = packed.pack;
        const CodeCheck &check = packed.check;
        const QString &code = check.code->text;
        if (const qint64 first = m_codeLines.value(code); first > 0)
            return refuse(line, column, QStringLiteral("The code %1 is given on line %2 already.").arg(code).arg(first));
        if (!m_holderOf)
            return refuse(line, column,
                          QStringLiteral("The codes cannot be checked against the other categories here."));
        if (const QString holder = m_holderOf(code); !holder.isEmpty())
            return refuse(line, column, holder);
        m_codeLines.insert(code, line);
        codes << LineCode{code, pack};
    }
    return true;
}

bool CsvImport::run(Database &db, const QString &table, const CsvProgress &progress)
{
    m_added = 0;
    m_cancelled = false;
    if (!m_open)
        return refuse(0, {}, QStringLiteral("The file is not open."));

    QStringList names;
    QStringList placeholders;
    for (const QString &field : std::as_const(m_fields)) {
        names << quoteName(field);
        placeholders << QStringLiteral("?");
    }
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(quoteName(table), names.join(QLatin1Char(',')), placeholders.join(QLatin1Char(',')));

    const qint64 total = m_open->file.size();
    CsvReader &reader = m_open->reader;
    // The entries and their movements in the stock journal: one transaction.
    std::optional<journal::Session> journal;
    std::optional<PreparedStatement> insert;
    try {
        journal.emplace(db, db.path());
        insert.emplace(db, sql);
    } catch (const KvlError &e) {
        return refuse(0, {}, e.description());
    }
    // The entries added are those after the last one the table holds now.
    qint64 lastBefore = 0;
    try {
        lastBefore = db.scalar(QStringLiteral("SELECT max(rowid) FROM %1").arg(quoteName(table))).toLongLong();
    } catch (const KvlError &e) {
        return refuse(0, {}, e.description());
    }

    const int headerColumns = int(m_fields.size() - std::count(m_columnOf.cbegin(), m_columnOf.cend(), -1) +
                                  m_unknown.size() + (m_codesColumn >= 0 ? 1 : 0));
    m_codeLines.clear();
    QList<LineCode> codes;
    QStringList record;
    QString value;
    qint64 count = 0;
    while (reader.readRecord(record)) {
        const qint64 line = reader.recordLine();
        if (record.size() == 1 && record.front().isEmpty())
            continue; // a blank line holds no entry
        if (record.size() != headerColumns)
            return refuse(line, {},
                          QStringLiteral("The line has %1 values where the line of field names has %2.")
                              .arg(record.size())
                              .arg(headerColumns));
        for (int i = 0; i < m_fields.size(); ++i) {
            value = m_columnOf[i] >= 0 ? unguardFormula(record[m_columnOf[i]]) : m_defaults[i];
            const QString refusal = checkNewEntryValue(m_fields[i], value);
            if (!refusal.isEmpty())
                return refuse(line, m_fields[i], refusal);
            insert->bind(i, value);
        }
        if (m_codesColumn >= 0 && !readCodes(line, unguardFormula(record[m_codesColumn]), codes))
            return false;
        try {
            insert->run();
            if (!codes.isEmpty()) {
                const qint64 rowid = db.lastInsertRowid();
                for (const LineCode &code : std::as_const(codes))
                    entryCodes::add(db, table, rowid, code.text, code.pack);
            }
        } catch (const KvlError &e) {
            return refuse(line, {}, e.description());
        }
        ++count;
        if (progress && count % ProgressEvery == 0 && !progress(reader.bytesRead(), total)) {
            m_cancelled = true;
            return refuse(0, {}, QStringLiteral("The import was cancelled; nothing was added."));
        }
    }
    if (reader.errorColumn() > 0)
        return refuse(reader.errorLine(), m_header.value(reader.errorColumn() - 1), reader.errorText());
    if (!reader.error().isEmpty())
        return refuse(0, {}, reader.error());
    insert.reset();
    try {
        // Each entry is booked in with what it holds.
        journal->appendIncoming(table, MovementKind::Import, lastBefore,
                                QStringLiteral("Imported from %1").arg(QFileInfo(m_path).fileName()));
        journal->commit();
    } catch (const KvlError &e) {
        return refuse(0, {}, e.description());
    }
    m_added = count;
    if (progress)
        progress(total, total);
    return true;
}

} // namespace kvl
