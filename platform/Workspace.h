#pragma once
// The workspace: opening files and folders in the desktop's programs and starting
// applications. Programs are started directly (argument vectors), never through a
// shell. Tests install an opener to see what would have been opened.

#include <QString>
#include <QStringList>
#include <functional>

namespace platform::workspace {

/// Opens a file or folder with the desktop's handler (folders: the file manager).
bool openPath(const QString &path);
/// Starts the executable of an application bundle (X.app) or a plain executable
/// with the arguments, detached. false when it cannot be started.
bool launchApplication(const QString &bundleOrExecutable, const QStringList &arguments = {});

/// Replaces the real opener (tests). A null function restores it.
void setOpenerForTesting(std::function<bool(const QString &path)> opener);

} // namespace platform::workspace
