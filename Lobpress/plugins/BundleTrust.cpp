#include "Lobpress/plugins/BundleTrust.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <sys/stat.h>

namespace lobpress::plugins {

namespace {

constexpr uid_t kRootUser = 0;
constexpr mode_t kWritableByOthers = S_IWGRP | S_IWOTH;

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
    if (st.st_mode & kWritableByOthers)
        return QStringLiteral("%1 is writable by other users (mode %2)")
            .arg(path)
            .arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'));
    return std::nullopt;
}

} // namespace

std::optional<uid_t> ownerOfPath(const QString &path)
{
    struct stat st
    {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return st.st_uid;
}

std::optional<QString> untrustedBundleReason(const QString &plugInsFolder, const QString &bundlePath,
                                             const QString &executablePath, uid_t installingUser)
{
    QStringList paths;
    // The folders between the PlugIns folder and the bundle: whoever can write one
    // of them can swap the bundle.
    const QString root = QDir::cleanPath(plugInsFolder);
    QString folder = QDir::cleanPath(bundlePath);
    while (folder.startsWith(root + QLatin1Char('/'))) {
        paths.prepend(folder);
        folder = QFileInfo(folder).path();
    }
    paths.prepend(root);
    paths << bundlePath + QStringLiteral("/Contents") << bundlePath + QStringLiteral("/Contents/Info.plist");
    if (!executablePath.isEmpty())
        paths << executablePath;
    for (const QString &path : paths)
        if (auto reason = untrustedPathReason(path, installingUser))
            return reason;
    return std::nullopt;
}

} // namespace lobpress::plugins
