// The CSV import reader on any bytes: every record read, every value put through the entry checks
// under the field name of its column.
#include "records/CsvExchange.h"
#include "records/EntryValues.h"

#include <QBuffer>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    kvl::CsvReader reader(buffer);
    QStringList header;
    if (!reader.readRecord(header))
        return 0;
    QStringList record;
    while (reader.readRecord(record)) {
        for (qsizetype i = 0; i < record.size() && i < header.size(); ++i) {
            QString value = record[i];
            kvl::checkNewEntryValue(header[i], value);
        }
    }
    (void)reader.error();
    return 0;
}
