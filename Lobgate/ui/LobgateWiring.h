#pragma once
// Puts the launcher together: the build variant, the shared windows' views, the
// controller's seams (print order, chooser sheet on the launcher window, the open
// script's runner, quitting) and the window, whose application menu gains the
// Preferences item (the preferences window, and through its Add the add-destination
// window).

#include <QDBusConnection>
#include <memory>

class LobgateWindow;
class QApplication;

namespace lobgate {

class LobgateController;

/// Makes the launcher a launcher: the shared records and windows take its
/// differences. Call first, before any window or thread exists.
void useLauncherVariant(LobgateController *controller);

struct LobgateApplication
{
    std::unique_ptr<LobgateController> controller;
    std::unique_ptr<LobgateWindow> window;
};

/// The controller with its real seams and its window, started (awakeFromNib)
/// but not shown.
LobgateApplication makeLobgate(const QDBusConnection &connection = QDBusConnection::sessionBus());

/// Runs the launcher in the application: its window shown, the documents given on
/// the command line opened on it; answers the process's exit code.
int runLobgate(QApplication &app);

} // namespace lobgate
