// A droplet's program: runs the droplet's script with the documents dropped on it.

#include "droplet-maker/lib/DropletRuntime.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("droplet"));
    return lobforge::runDroplet(QCoreApplication::applicationFilePath(), QCoreApplication::arguments().mid(1));
}
