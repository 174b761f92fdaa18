#include "FrmRestore.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Korvelle Restore"));

    rst::QtDesktop desktop;
    rst::FrmRestore form(desktop, QCoreApplication::applicationDirPath());
    if (!form.startUp())
        return 0;
    form.exec();
    return 0;
}
