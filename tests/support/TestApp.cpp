/*
 * Builds an application folder inside a temporary directory, with an optional data folder and a
 * grey Default.jpg, and opens an AppContext on it that uses the fake services and a settings file
 * kept beside the folder. path() resolves names below the application folder, and writeFile and
 * readFile both go through it.
 */
#include "TestApp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

namespace kvl::test {

TestApp::TestApp(bool withDataFolder)
{
    // m_dir is declared before the other members, so its path exists when this body runs.
    const QString app = m_dir.path() + QStringLiteral("/app");
    QDir().mkpath(app);
    if (withDataFolder)
        QDir().mkpath(app + QStringLiteral("/All Categories"));
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::lightGray);
    picture.save(app + QStringLiteral("/Default.jpg"), "JPG");
    m_context = std::make_unique<AppContext>(AppPaths(app), m_services, m_dir.path() + QStringLiteral("/settings.ini"));
}

QString TestApp::path(const QString &relative) const
{
    const QString app = m_context->paths().appFolder();
    return relative.isEmpty() ? app : app + QLatin1Char('/') + relative;
}

void TestApp::writeFile(const QString &relative, const QByteArray &content) const
{
    const QString p = path(relative);
    QDir().mkpath(QFileInfo(p).absolutePath());
    QFile f(p);
    if (f.open(QIODevice::WriteOnly))
        f.write(content);
}

QByteArray TestApp::readFile(const QString &relative) const
{
    QFile f(path(relative));
    // A file that is missing or unreadable gives empty bytes rather than an error.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace kvl::test
