#include "CsvExchange.h"

#include "common/KvlError.h"
#include "common/TextLines.h"
#include "records/EntryValues.h"
#include "store/Database.h"
#include "store/RecordSet.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>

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

bool startsLikeFormula(QStringView value)
{
    qsizetype i = 0;
    while (i < value.size() && value[i] == u'\'')
        ++i; // a guard already there is guarded once more, so that reading takes off only one
    if (i == value.size())
        return false;
    const QChar c = value[i];
    return c == u'=' || c == u'+' || c == u'-' || c == u'@' || c == u'\t' || c == u'\r';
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

// Writes the header and `rows` records, each read by `readRow` in order.
qint64 writeCsvFile(const QStringList &fields, int rows, const QString &path, const CsvProgress &progress,
                    const std::function<void(int row, QStringList &values)> &readRow)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw fileError(file, QStringLiteral("The file cannot be written"));
    CsvWriter writer(file);
    writer.writeRecord(fields);
    QStringList values;
    for (int row = 0; row < rows; ++row) {
        if (progress && row % ProgressEvery == 0 && !progress(row, rows)) {
            file.cancelWriting();
            return -1;
        }
        values.clear();
        readRow(row, values);
        for (QString &value : values)
            value = guardFormula(value);
        writer.writeRecord(values);
    }
    if (!file.commit())
        throw fileError(file, QStringLiteral("The file cannot be written"));
    if (progress)
        progress(rows, rows);
    return rows;
}

constexpr int ExportBlock = 256; // rows read by one statement

} // namespace

qint64 exportCsv(const RecordSet &records, const QString &path, const CsvProgress &progress)
{
    const QStringList fields = records.fieldNames();
    return writeCsvFile(fields, records.recordCount(), path, progress, [&](int row, QStringList &values) {
        for (int column = 0; column < fields.size(); ++column)
            values << records.valueAt(row, column).toString();
    });
}

qint64 exportCsv(const RecordSet &records, Database &db, const QString &path, const CsvProgress &progress)
{
    const int rows = records.recordCount();
    // Only a table's records are read again by rowid; a query's are written as the set holds them.
    if (records.tableName().isEmpty() || rows == 0 || records.rowidAt(0) < 0)
        return exportCsv(records, path, progress);

    const QStringList fields = records.fieldNames();
    QStringList columns{QStringLiteral("rowid")};
    for (const QString &f : fields)
        columns << quoteName(f);
    const QString select = QStringLiteral("SELECT %1 FROM %2 WHERE rowid IN (")
                               .arg(columns.join(QStringLiteral(", ")), quoteName(records.tableName()));
    // The records in blocks, in the order shown: one statement reads a block's rows by rowid.
    QHash<qint64, QVector<QVariant>> block;
    int blockEnd = 0;
    const QVector<QVariant> missing; // a row gone from the table gives empty values
    return writeCsvFile(fields, rows, path, progress, [&](int row, QStringList &values) {
        if (row >= blockEnd) {
            blockEnd = std::min(rows, row + ExportBlock);
            QVariantList keys;
            keys.reserve(blockEnd - row);
            for (int r = row; r < blockEnd; ++r)
                keys << records.rowidAt(r);
            QString sql = select;
            sql += QStringLiteral("?,").repeated(int(keys.size()));
            sql.back() = QLatin1Char(')');
            block.clear();
            for (auto &found : db.rows(sql, keys)) {
                const qint64 rowid = found.value(0).toLongLong();
                found.removeFirst();
                block.insert(rowid, std::move(found));
            }
        }
        const auto it = block.constFind(records.rowidAt(row));
        const QVector<QVariant> &found = it == block.cend() ? missing : *it;
        for (int column = 0; column < fields.size(); ++column)
            values << found.value(column).toString();
    });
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
                }
                break;
            case Quoted:
                if (c == u'"') {
                    state = QuoteInQuoted;
                } else {
                    field += c;
                    if (c == u'\n' || (c == u'\r' && !peekIs(u'\n')))
                        ++m_line;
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
    for (int column = 0; column < header.size(); ++column) {
        const QString name = header[column];
        int field = int(m_fields.indexOf(name));
        if (field < 0)
            field = fieldOf.value(name.toCaseFolded(), -1);
        if (field < 0) {
            m_unknown << name;
            continue;
        }
        if (m_columnOf[field] >= 0)
            return refuse(1, m_fields[field], QStringLiteral("The field is named twice in the line of field names."));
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
    Transaction transaction(db);
    QSqlQuery insert(db.connection());
    if (!insert.prepare(sql))
        return refuse(0, {}, insert.lastError().text());

    const int headerColumns =
        int(m_fields.size() - std::count(m_columnOf.cbegin(), m_columnOf.cend(), -1) + m_unknown.size());
    QStringList record;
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
            QString value = m_columnOf[i] >= 0 ? unguardFormula(record[m_columnOf[i]]) : m_defaults[i];
            const QString refusal = checkNewEntryValue(m_fields[i], value);
            if (!refusal.isEmpty())
                return refuse(line, m_fields[i], refusal);
            insert.bindValue(i, value);
        }
        if (!insert.exec())
            return refuse(line, {}, insert.lastError().text());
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
    insert.finish();
    try {
        transaction.commit();
    } catch (const KvlError &e) {
        return refuse(0, {}, e.description());
    }
    m_added = count;
    if (progress)
        progress(total, total);
    return true;
}

} // namespace kvl
