#pragma once
// The freedesktop desktop entries that make a droplet work on Linux desktops:
// file managers run an application's entry with the documents dropped on it, and
// list the user's entries among the applications. Two are written for each droplet:
//   - beside it, "<name>.desktop" next to "<name>.app" (executable, so file
//     managers trust it), to drop documents on in the droplet's own folder;
//   - in the user's own applications folder ($XDG_DATA_HOME/applications), named
//     after a hash of the droplet's path, so that desktops list it.
//
// A droplet is a drop target the user made, never an opener the desktop picks: the
// entries declare no MIME type, so no file type ever gets the droplet as its
// default application. And no entry runs a program that someone else could
// replace: the droplet may sit in a folder others can write to, and once it is
// moved or deleted anyone could put a program at its path. So the entries run the
// droplet program of the Lobpress installation, in folders only the user or root
// can change, with the droplet's path as an argument; that program reads the
// droplet as data and only when it is still the user's own (OwnDroplet.h). An
// entry whose droplet is gone removes the menu entry when it is used.

#include <QString>
#include <QStringList>
#include <optional>

namespace lobforge {

/// The argument before the droplet's path that makes the droplet program run that
/// droplet: the form of the desktop entries' command.
inline const QString kRunDropletOption = QStringLiteral("--run-droplet");
/// The entries' own key naming the droplet they run.
inline const QString kDropletKey = QStringLiteral("X-Lobpress-Droplet");

/// The Exec value that runs `program` with the arguments and then the documents:
/// each quoted as the desktop entry format wants it, then "%F". A program whose path
/// holds a "%" is run by "sh", since desktops look for the program before turning
/// "%%" into "%".
QString desktopExecLine(const QString &program, const QStringList &arguments = {});

/// The entry's text for the droplet at `dropletPath`, run by `launcher`.
QByteArray desktopEntryText(const QString &dropletPath, const QString &launcher);

/// Where the entries for the droplet at `dropletPath` go.
QString besideEntryPath(const QString &dropletPath);
QString applicationsEntryPath(const QString &dropletPath);

/// Why `launcher` may not be named by an entry: it, or a folder above it, may be
/// changed by a user other than this one and root (a folder that others may write
/// to counts only when it is sticky). nullopt when it may.
std::optional<QString> launcherRefusal(const QString &launcher);

/// Writes both entries (replacing earlier ones of ours). false, with the log line,
/// when one could not be written; then each entry this call made new is removed.
/// `made`, when given, gets the entries that were not there before.
bool writeDesktopEntries(const QString &dropletPath, const QString &launcher, QStringList *made = nullptr);

/// Removes the menu entry of the droplet at `dropletPath` when it is there and ours.
void removeApplicationsEntry(const QString &dropletPath);
/// Removes the entry at `path` when it is a regular file of ours; anything else stays.
void removeDesktopEntry(const QString &path);

} // namespace lobforge
