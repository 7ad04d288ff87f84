// Lobgate: make the application and run the launcher in it.

#include "Lobgate/ui/LobgateWiring.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lobgate"));
    return lobgate::runLobgate(app);
}
