// Lobpress: make the application, hand it to the shell, run.

#include "Lobpress/ui/ShellApplication.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lobpress"));
    return lobpress::ui::runLobpress(app);
}
