#include "FrmRestore.h"
#include "common/SafeFiles.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Korvelle Restore"));

    rst::QtDesktop desktop;
    // The data lies where the main program keeps it: beside the programs, or in the user's data
    // folder when the programs' folder is not the user's to write.
    const QString programs = QCoreApplication::applicationDirPath();
    rst::FrmRestore form(desktop, kfs::makeDataRoot(programs));
    form.setProgramFolder(programs);
    if (!form.startUp())
        return 0;
    form.exec();
    return 0;
}
