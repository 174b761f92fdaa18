#include "app/MainFrm.h"
#include "app/QtServices.h"
#include "app/frmSplash.h"
#include "common/AppContext.h"
#include "common/SafeFiles.h"

#include <QApplication>
#include <QIcon>

#include <memory>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Korvelle"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/korvelle.png")));

    kvl::QtServices services;
    // The data lives beside the programs, or in the user's data folder when the programs' folder is
    // not the user's to write (a package install under /usr).
    const QString programs = QCoreApplication::applicationDirPath();
    kvl::AppContext context(kvl::AppPaths(programs, kfs::makeDataRoot(programs)), services);

    std::unique_ptr<kvl::MainFrm> mainWindow;
    kvl::frmSplash splash(context);
    QObject::connect(&splash, &kvl::frmSplash::handOver, [&] {
        mainWindow = std::make_unique<kvl::MainFrm>(context);
        mainWindow->startUp();
    });
    splash.load();
    return app.exec();
}
