#include "app/MainFrm.h"
#include "app/QtServices.h"
#include "app/frmSplash.h"
#include "common/AppContext.h"

#include <QApplication>
#include <QIcon>

#include <memory>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Korvelle"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/korvelle.png")));

    kvl::QtServices services;
    kvl::AppContext context(kvl::AppPaths(QCoreApplication::applicationDirPath()), services);

    std::unique_ptr<kvl::MainFrm> mainWindow;
    kvl::frmSplash splash(context);
    QObject::connect(&splash, &kvl::frmSplash::handOver, [&] {
        mainWindow = std::make_unique<kvl::MainFrm>(context);
        mainWindow->startUp();
    });
    splash.load();
    return app.exec();
}
