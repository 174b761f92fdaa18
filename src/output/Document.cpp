#include "Document.h"

#include <QBuffer>
#include <QSaveFile>

#include <cerrno>
#include <unistd.h>
#include <QFile>
#include <QImage>
#include <QImageReader>

#include <algorithm>

namespace kvl {

DocTable::DocTable(int rows, int columns)
    : m_rows(std::max(rows, 0)), m_columns(std::max(columns, 0)), m_cells(qsizetype(m_rows) * m_columns)
{}

void DocTable::addRows(int count)
{
    if (count <= 0)
        return;
    m_rows += count;
    m_cells.resize(qsizetype(m_rows) * m_columns);
}

DocCell &DocTable::cell(int row, int column)
{
    Q_ASSERT(row >= 1 && row <= m_rows && column >= 1 && column <= m_columns);
    return m_cells[qsizetype(row - 1) * m_columns + (column - 1)];
}

const DocCell &DocTable::cell(int row, int column) const
{
    Q_ASSERT(row >= 1 && row <= m_rows && column >= 1 && column <= m_columns);
    return m_cells[qsizetype(row - 1) * m_columns + (column - 1)];
}

namespace {

// The picture is printed 200 x 110 pt; at 300 dots to the inch that is about 834 x 459 pixels.
constexpr int targetWidth = 834;
constexpr int targetHeight = 459;

QByteArray encode(const QImage &image, const char *format)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format, format == QByteArrayLiteral("jpeg") ? 90 : -1))
        return {};
    return data;
}

} // namespace

DocImage loadDocImage(const QString &path)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead())
        return {};
    const QByteArray format = reader.format();
    const QSize size = reader.size();
    const bool upright = reader.transformation() == QImageIOHandler::TransformationNone;
    const bool keepFile = (format == "jpeg" || format == "png") && upright && size.isValid() &&
                          size.width() <= 2 * targetWidth && size.height() <= 2 * targetHeight;

    DocImage out;
    if (keepFile) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        out.data = file.readAll();
        out.format = format;
        out.widthPixels = size.width();
        out.heightPixels = size.height();
        return out;
    }

    // A large photograph is read straight at the size it is printed, never larger than needed.
    reader.setAutoTransform(true);
    if (size.isValid() && size.width() > 2 * targetWidth && size.height() > 2 * targetHeight && upright) {
        const double factor = std::max(double(targetWidth) / size.width(), double(targetHeight) / size.height());
        reader.setScaledSize(QSize(std::max(1, int(size.width() * factor)), std::max(1, int(size.height() * factor))));
    }
    QImage image = reader.read();
    if (image.isNull())
        return {};
    if (image.width() > 2 * targetWidth && image.height() > 2 * targetHeight)
        image =
            image.scaled(QSize(targetWidth, targetHeight), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    out.format = format == "jpeg" ? QByteArrayLiteral("jpeg") : QByteArrayLiteral("png");
    out.data = encode(image, out.format.constData());
    if (out.data.isEmpty())
        return {};
    out.widthPixels = image.width();
    out.heightPixels = image.height();
    return out;
}

QString commitWhole(QSaveFile &file)
{
    QString failure;
    if (!file.flush())
        failure = file.errorString();
    else if (::fsync(file.handle()) != 0)
        failure = qt_error_string(errno);
    if (!failure.isEmpty()) {
        file.cancelWriting();
        file.commit(); // drops the file
        return failure;
    }
    if (!file.commit())
        return file.errorString();
    return {};
}

} // namespace kvl
