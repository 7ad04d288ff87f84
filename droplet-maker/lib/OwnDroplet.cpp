#include "droplet-maker/lib/OwnDroplet.h"

#include "droplet-maker/lib/DropletWriter.h"
#include "droplet-maker/lib/ResourceFork.h"
#include "platform/RegularFile.h"
#include "platform/SafeFile.h"
#include "platform/UniqueFd.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lobforge {

namespace {

constexpr mode_t kWritableByOthers = S_IWGRP | S_IWOTH;

struct Opened
{
    platform::UniqueFd fd;
    struct stat info
    {};
    QString refusal; ///< empty when opened and ours
    bool missing = false;
    /// Refused for what is there (missing, a link, another user's, ...), not for a
    /// passing failure such as a lack of memory.
    bool notOurs = false;
};

/// Opens `name` in the folder `folderFd` (or a path from the working folder) without
/// following a link or blocking on a special file, and checks the open item.
Opened openOwn(int folderFd, const QByteArray &name)
{
    Opened opened;
    opened.fd.reset(::openat(folderFd, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!opened.fd) {
        opened.missing = errno == ENOENT || errno == ENOTDIR;
        opened.notOurs = opened.missing || errno == ELOOP;
        opened.refusal = errno == ELOOP ? QStringLiteral("it is a symbolic link")
                                        : platform::safefile::errnoText(errno);
        return opened;
    }
    if (::fstat(opened.fd.get(), &opened.info) != 0) {
        opened.refusal = platform::safefile::errnoText(errno);
        return opened;
    }
    opened.notOurs = true;
    if (opened.info.st_uid != ::getuid())
        opened.refusal = QStringLiteral("it belongs to another user");
    else if (opened.info.st_mode & kWritableByOthers)
        opened.refusal = QStringLiteral("it may be written by another user");
    else if (!S_ISDIR(opened.info.st_mode) && !S_ISREG(opened.info.st_mode))
        opened.refusal = QStringLiteral("it is neither a file nor a folder");
    else
        opened.notOurs = false;
    return opened;
}

OwnDropletScript refused(const QString &what, const QString &why, bool stale)
{
    OwnDropletScript result;
    result.stale = stale;
    result.error = QStringLiteral("\"%1\": %2").arg(what, why);
    return result;
}

} // namespace

OwnDropletScript ownDropletScript(const QString &dropletPath)
{
    if (!QFileInfo(dropletPath).isAbsolute())
        return refused(dropletPath, QStringLiteral("not an absolute path"), false);
    Opened item = openOwn(AT_FDCWD, QFile::encodeName(dropletPath));
    if (!item.refusal.isEmpty())
        return refused(dropletPath, item.missing ? QStringLiteral("the droplet is gone") : item.refusal, item.notOurs);
    QByteArray compiled;
    if (S_ISREG(item.info.st_mode)) {
        // A single-file droplet: its script is the first script resource of its fork.
        const std::optional<QByteArray> fork = readResourceFork(item.fd.get());
        const std::optional<QByteArray> script = fork ? firstResource(*fork, kScriptResourceType) : std::nullopt;
        if (!script)
            return refused(dropletPath, QStringLiteral("no script resource"), true);
        compiled = *script;
    } else {
        // A bundle: every folder on the way, then the script file, opened one in the other.
        QString walked = dropletPath;
        const QStringList names = kCompiledScriptPath.split(u'/');
        for (const QString &name : names) {
            walked += u'/' + name;
            Opened next = openOwn(item.fd.get(), QFile::encodeName(name));
            if (!next.refusal.isEmpty())
                return refused(walked, next.refusal, next.notOurs);
            item = std::move(next);
        }
        if (!S_ISREG(item.info.st_mode) || item.info.st_size > kCompiledScriptLimit)
            return refused(walked, QStringLiteral("not a script file"), true);
        platform::safefile::RegularFile file;
        file.fd = std::move(item.fd);
        file.size = item.info.st_size;
        const std::optional<QByteArray> bytes = platform::safefile::readToEnd(file, kCompiledScriptLimit);
        if (!bytes)
            return refused(walked, platform::safefile::errnoText(errno), false);
        compiled = *bytes;
    }
    OwnDropletScript result;
    result.script = platform::script::loadCompiledScript(compiled, &result.error);
    if (!result.script)
        result.error = QStringLiteral("\"%1\": %2").arg(dropletPath, result.error);
    return result;
}

} // namespace lobforge
