#pragma once
// Writing into folders that other users may share (a sticky /tmp, a group folder):
// nothing written here ever follows a symbolic link or lands on an item of another
// user. New items are made in a private folder of ours and moved into place by
// rename, which replaces a name and never writes through it; an item already in
// place is replaced only when it is this user's own file or folder.

#include <QByteArray>
#include <QString>
#include <optional>
#include <sys/types.h>

namespace platform::safefile {

/// Why the item at `path` may not be replaced by this user: it is a symbolic link,
/// another user's, or neither a regular file nor a folder. nullopt when nothing is
/// there or it is ours to replace. The final name is never followed.
std::optional<QString> replaceRefusal(const QString &path);

/// A new folder of this user's alone (mode 0700) inside `folder`, named `prefix`
/// followed by random characters. Empty, and why in *error, when it cannot be made.
QString makePrivateFolder(const QString &folder, const QString &prefix, QString *error = nullptr);

/// Where a folder of makePrivateFolder() for handing files to another program of
/// this user goes: the user's runtime folder when it is a private folder of ours,
/// else the temporary folder.
QString privateFolderBase();

/// Random characters for a name that nobody can guess before it is made.
QString unpredictableName(int length);

/// The system's text for an errno value, for log lines and alerts.
QString errnoText(int error);

/// Puts the item at `from` (inside a private folder of ours) in place at `to`.
/// When nothing is at `to`, it goes there only if nothing appears meanwhile; else
/// the item there, which replaceRefusal() must allow, is exchanged for it and then
/// removed. false, and why in *error, when it is not in place.
bool installItem(const QString &from, const QString &to, QString *error = nullptr);

/// Writes the bytes as the file at `path` with `mode`: a new private file beside it,
/// then renamed into place. Refused as replaceRefusal() says.
bool replaceFile(const QString &path, const QByteArray &bytes, mode_t mode, QString *error = nullptr);

/// Writes all the bytes to the descriptor, going on after interruptions.
bool writeAll(int fd, const QByteArray &bytes);

/// Removes whatever is at the path: a file or link itself, a folder with its
/// contents (links inside are removed, never followed). true when nothing is left.
bool removeItem(const QString &path);

} // namespace platform::safefile
