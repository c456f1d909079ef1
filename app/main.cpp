#include "form1.h"
#include "form4.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(ApplicationTitle);
    QApplication::setDesktopFileName(QStringLiteral("melvora"));

    TForm1 form1;
    TForm4 form4(&form1);
    form1.setCatalogueWindow(&form4);
    form1.showMaximized();
    return QApplication::exec();
}
