#pragma once

#include "common/AppContext.h"
#include "FakeServices.h"

#include <QTemporaryDir>
#include <memory>

namespace kvl::test {

// A throw-away application folder with the fakes installed: the data folder, Default.jpg
// and a settings file of its own.
class TestApp
{
public:
    explicit TestApp(bool withDataFolder = true);

    QString path(const QString &relative = {}) const;
    AppContext &context() { return *m_context; }
    FakeServices &services() { return m_services; }
    const AppPaths &paths() const { return m_context->paths(); }

    // Writes a text file (UTF-8) below the application folder, making its folders.
    void writeFile(const QString &relative, const QByteArray &content) const;
    QByteArray readFile(const QString &relative) const;

private:
    QTemporaryDir m_dir;
    FakeServices m_services;
    std::unique_ptr<AppContext> m_context;
};

} // namespace kvl::test
