#pragma once
// Reading the droplet hand-off files (the target path and the script text). The
// script is compiled into a program that runs with the user's rights, so a file
// is taken only when it is a regular file of this user's own, writable by nobody
// else, not a symbolic link, in a folder that is no symbolic link either and that
// only this user (or root) can write to; and never beyond its size limit.

#include <QByteArray>
#include <QString>
#include <optional>

namespace lobforge {

/// The most a target-path file may hold.
constexpr qint64 kPathFileLimit = 4096;
/// The most a script file may hold.
constexpr qint64 kScriptFileLimit = 4 * 1024 * 1024;

/// The file's bytes; nullopt and the reason in `error` when it may not be taken.
std::optional<QByteArray> readHandOffFile(const QString &path, qint64 limit, QString *error);

/// The text of hand-off bytes written in the encoding; in a Mac Japanese script a
/// single byte 0x80 is the backslash (Lobpress writes it so), and turns back into
/// one here. nullopt when the bytes are not valid in the encoding.
std::optional<QString> handOffText(const QByteArray &bytes);

} // namespace lobforge
