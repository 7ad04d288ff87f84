#pragma once
// The workspace: opening files and folders in the desktop's programs and starting
// applications. Programs are started directly (argument vectors), never through a
// shell. Callers that tests watch reach these through a seam of their own (the
// shell's ApplicationHost).

#include <QString>
#include <QStringList>
#include <functional>

namespace platform::workspace {

/// Opens a file or folder with the desktop's handler (folders: the file manager).
bool openPath(const QString &path);
/// Starts the executable of an application bundle (X.app) or a plain executable
/// with the arguments, detached. false when it cannot be started.
bool launchApplication(const QString &bundleOrExecutable, const QStringList &arguments = {});
/// Starts it the same way but as a child of this process (the program sees us as its
/// parent), and calls `exited` on the calling thread, which runs an event loop, once
/// it has ended, however it ended: with true when it exited with status 0, else
/// false. false, and `exited` is never called, when it cannot be started.
bool launchApplicationWithExitHandler(const QString &bundleOrExecutable, const QStringList &arguments,
                                      std::function<void(bool succeeded)> exited);

} // namespace platform::workspace
