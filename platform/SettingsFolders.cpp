/*
 * Builds folder paths afresh on each call from environment variables and Qt's standard locations,
 * caching nothing, so a changed override counts from the next call.
 */
#include "platform/SettingsFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace platform::folders {

namespace {
QString fromEnv(const char *name, const QString &fallback)
{
    const QByteArray v = qgetenv(name);
    // Unset and empty both give the fallback: LOBPRESS_VAR_TMP="" still yields /var/tmp. A
    // relative value is returned as it stands.
    return v.isEmpty() ? fallback : QString::fromLocal8Bit(v);
}
} // namespace

QString userLibrary()
{
    return fromEnv("LOBPRESS_USER_LIBRARY", QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                                                + QStringLiteral("/lobpress/Library"));
}

QString localLibrary()
{
    return fromEnv("LOBPRESS_LOCAL_LIBRARY", QStringLiteral("/var/lib/lobpress/Library"));
}

QString userPreferences()
{
    return userLibrary() + QStringLiteral("/Preferences");
}
QString localPreferences()
{
    return localLibrary() + QStringLiteral("/Preferences");
}
QString homeDirectory()
{
    return QDir::homePath();
}
QString temporaryDirectory()
{
    return QDir::tempPath();
}
QString varTmp()
{
    return fromEnv("LOBPRESS_VAR_TMP", QStringLiteral("/var/tmp"));
}

bool ensureDirectory(const QString &path)
{
    if (path.isEmpty())
        return false;
    QDir().mkpath(path);
    // The result rests on this look, not on mkpath(): a link to a folder passes, a plain file of
    // that name does not.
    return QFileInfo(path).isDir();
}

} // namespace platform::folders
