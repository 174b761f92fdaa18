// kvl-piccodes: reads the codes printed on one picture for the main program, in a process of its
// own, so that a picture that upsets the code reader library can never end the main program.
//
//     kvl-piccodes <picture file>
//
// Writes one line for each code found, its kind and its text parted by a tab (UTF-8), and ends
// with 0; ends with 2 when the file cannot be read as a picture, 1 when it is called wrongly.
#include "pictures/PictureFiles.h"
#include "scan/PictureCodes.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        std::fputs("Usage: kvl-piccodes <picture file>\n", stderr);
        return 1;
    }
    QString problem;
    const QImage picture = kvl::readPicture(arguments[1], &problem);
    if (picture.isNull()) {
        std::fprintf(stderr, "%s\n", problem.toUtf8().constData());
        return 2;
    }
    for (const kvl::PictureCode &code : kvl::picturedCodes(picture))
        std::printf("%s\t%s\n", code.kind.toUtf8().constData(), code.text.toUtf8().constData());
    return 0;
}
