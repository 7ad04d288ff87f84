#pragma once
// Start-up of the Lobpress program: the command line, the single-instance
// hand-over, the delegate with its services and the main window, in the order the
// delegate expects them (will-finish-launching, launch documents,
// did-finish-launching), then the event loop.
//
// Command line:
//   Lobpress [PATH...]        start (or hand PATHs to the running Lobpress and exit)
//   Lobpress --open PATH...   hand PATHs to the running Lobpress, starting it first
//                             when none runs, and exit

#include <QStringList>

class QApplication;

namespace lobpress::ui {

/// What the command line asks for.
struct CommandLine
{
    bool sendOnly = false; ///< --open: deliver and exit
    QStringList documents; ///< as given (relative paths are resolved later)
    QString error;         ///< an option we do not know
};

CommandLine parseCommandLine(const QStringList &arguments);

/// Runs Lobpress in the application; answers the process's exit code.
int runLobpress(QApplication &app);

} // namespace lobpress::ui
