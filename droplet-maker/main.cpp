// Lobforge, the droplet maker: no windows; one run, then it quits.

#include "droplet-maker/lib/MakerController.h"

#include <QCoreApplication>
#include <QTimer>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Lobforge"));
    lobforge::MakerController controller;
    QTimer::singleShot(0, &controller, &lobforge::MakerController::applicationDidFinishLaunching);
    return app.exec();
}
