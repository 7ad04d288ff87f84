/*
 * Judges a file by its stat() data: the owner is checked first, then the group and world write
 * bits, and the first failure supplies the reason text. The caller names the installing user;
 * ownerOfPath() reads such an id from a path.
 */
#include "platform/PathTrust.h"

#include <QFile>
#include <sys/stat.h>

namespace platform {

namespace {

constexpr uid_t kRootUser = 0;
constexpr mode_t kWritableByOthers = S_IWGRP | S_IWOTH;

} // namespace

std::optional<QString> untrustedPathReason(const QString &path, uid_t installingUser)
{
    struct stat st
    {};
    // stat() follows a link: what counts is the file the loader would read.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QStringLiteral("%1 cannot be examined").arg(path);
    if (st.st_uid != kRootUser && st.st_uid != installingUser)
        return QStringLiteral("%1 is owned by user %2, neither the installing user (%3) nor root")
            .arg(path)
            .arg(st.st_uid)
            .arg(installingUser);
    // Either bit is enough: mode 0664 is refused and shown as "0664", while 0644 passes.
    if (st.st_mode & kWritableByOthers)
        return QStringLiteral("%1 is writable by other users (mode %2)")
            .arg(path)
            .arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'));
    return std::nullopt;
}

std::optional<uid_t> ownerOfPath(const QString &path)
{
    struct stat st
    {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return st.st_uid;
}

} // namespace platform
