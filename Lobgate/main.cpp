// Lobgate: make the application, put the launcher together, show its window, run.

#include "Lobgate/core/LobgateController.h"
#include "Lobgate/ui/LobgateWindow.h"
#include "Lobgate/ui/LobgateWiring.h"
#include "platform/widgets/MessageBoxPresenter.h"

#include <QApplication>
#include <QFileInfo>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lobgate"));
    platform::MessageBoxPresenter::install();
    lobgate::LobgateApplication launcher = lobgate::makeLobgate();
    launcher.window->show();
    // Documents given at start are opened on the application.
    QStringList documents;
    for (const QString &argument : QApplication::arguments().mid(1))
        documents.append(QFileInfo(argument).absoluteFilePath());
    if (!documents.isEmpty())
        launcher.controller->openFiles(documents);
    return app.exec();
}
