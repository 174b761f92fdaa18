/*
 * Shows ChartData on the screen and saves it as a PNG through the same chart::paint() drawing. The
 * view keeps its own copy of the data and repaints when it changes; an empty chart shows only its
 * title, centred, in placeholder colour. saveChartPng() asks the user for a path, adds the suffix,
 * makes the folder and writes the picture inside runCommand.
 */
#include "ChartView.h"

#include "OutputFiles.h"
#include "common/Services.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>

namespace kvl {

ChartView::ChartView(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void ChartView::setData(const ChartData &data)
{
    m_data = data;
    update();
}

void ChartView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    // A chart with no categories or no series is never passed to the chart drawing.
    if (m_data.isEmpty()) {
        painter.setPen(palette().color(QPalette::PlaceholderText));
        painter.drawText(rect(), Qt::AlignCenter, m_data.title.isEmpty() ? QString() : m_data.title);
        return;
    }
    chart::paint(m_data, painter, QRectF(rect()));
}

void saveChartPng(Services &services, const ChartData &data, const QString &name)
{
    // An empty chart is not offered for saving at all.
    if (data.isEmpty())
        return;
    const QString title = QStringLiteral("Save Chart");
    QString path = services.chooseSaveFile(title, QStringLiteral("PNG picture (*.png)"),
                                           QDir(defaultPrintFolder()).filePath(safeFileName(name, QStringLiteral("Chart")) +
                                                                              QStringLiteral(".png")));
    // An empty path means the user cancelled the dialog.
    if (path.isEmpty())
        return;
    // "report" becomes "report.png"; "report.PNG" is kept as it is.
    if (QFileInfo(path).suffix().compare(QLatin1String("png"), Qt::CaseInsensitive) != 0)
        path += QStringLiteral(".png");
    runCommand(services, [&] {
        // The chosen folder is made first, so a path into a folder not yet there can still be
        // written.
        QDir().mkpath(QFileInfo(path).absolutePath());
        chart::savePng(data, QSize(1200, 675), path);
        services.message(QStringLiteral("The chart was written to %1.").arg(QDir::toNativeSeparators(path)), title,
                         MsgIcon::Information);
    });
}

} // namespace kvl
