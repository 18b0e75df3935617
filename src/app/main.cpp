#include "app/HeadlessReader.h"
#include "store/StorePaths.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("hongyuetai"));
    hyt::HeadlessReader reader(hyt::StorePaths::databasePath());
    reader.start();
    return app.exec();
}
