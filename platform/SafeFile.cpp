#include "platform/SafeFile.h"

#include "platform/SettingsFolders.h"
#include "platform/UniqueFd.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::safefile {

namespace {

constexpr mode_t kGroupAndOtherBits = 077;
constexpr mode_t kPrivateFileMode = 0600;
const QString kNameCharacters = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
/// Random characters of a temporary name: 62^12 names, beyond anyone's guessing.
constexpr int kTemporaryNameLength = 12;
/// Names tried for a temporary file before giving up.
constexpr int kTemporaryNameAttempts = 16;

bool fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

/// rename(2) with flags; EINVAL when the file system knows none of them.
int renameWithFlags(const QByteArray &from, const QByteArray &to, unsigned int flags)
{
    return ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), flags);
}

} // namespace

std::optional<QString> replaceRefusal(const QString &path)
{
    struct stat info
    {};
    if (::lstat(native(path).constData(), &info) != 0) {
        if (errno == ENOENT)
            return std::nullopt;
        return errnoText(errno);
    }
    if (S_ISLNK(info.st_mode))
        return QStringLiteral("it is a symbolic link");
    if (info.st_uid != ::getuid())
        return QStringLiteral("it belongs to another user");
    if (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode))
        return QStringLiteral("it is neither a file nor a folder");
    return std::nullopt;
}

QString makePrivateFolder(const QString &folder, const QString &prefix, QString *error)
{
    // mkdtemp makes the folder exclusively, mode 0700, under a name nobody can guess.
    QByteArray name = native(folder + u'/' + prefix + QStringLiteral("XXXXXX"));
    if (!::mkdtemp(name.data())) {
        fail(error, QStringLiteral("%1: %2").arg(folder, errnoText(errno)));
        return QString();
    }
    return QFile::decodeName(name);
}

QString privateFolderBase()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    struct stat info
    {};
    if (!runtime.isEmpty() && runtime.startsWith('/') && ::lstat(runtime.constData(), &info) == 0
        && S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & kGroupAndOtherBits) == 0)
        return QFile::decodeName(runtime);
    return folders::temporaryDirectory();
}

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString unpredictableName(int length)
{
    QString name;
    name.reserve(length);
    QRandomGenerator *random = QRandomGenerator::system();
    for (int i = 0; i < length; ++i)
        name += kNameCharacters.at(int(random->bounded(quint32(kNameCharacters.size()))));
    return name;
}

bool installItem(const QString &from, const QString &to, QString *error)
{
    if (const std::optional<QString> refusal = replaceRefusal(to))
        return fail(error, QStringLiteral("%1: %2").arg(to, *refusal));
    const QByteArray source = native(from);
    const QByteArray target = native(to);
    struct stat info
    {};
    const bool present = ::lstat(target.constData(), &info) == 0;
    if (!present) {
        // Only where nothing is: what appeared meanwhile is left alone.
        if (renameWithFlags(source, target, RENAME_NOREPLACE) == 0)
            return true;
        if (errno != EINVAL)
            return fail(error, QStringLiteral("%1: %2").arg(to, errnoText(errno)));
        // A file system without the flag: link() for a file fails on any name in
        // place; a folder's rename() fails on anything but an empty folder.
        struct stat sourceInfo
        {};
        if (::lstat(source.constData(), &sourceInfo) == 0 && S_ISDIR(sourceInfo.st_mode)) {
            if (::rename(source.constData(), target.constData()) == 0)
                return true;
        } else if (::link(source.constData(), target.constData()) == 0) {
            ::unlink(source.constData());
            return true;
        }
        return fail(error, QStringLiteral("%1: %2").arg(to, errnoText(errno)));
    }
    // Ours and in place: swapped for the new one in one step, so that the name never
    // stands empty for another user to take; the old item then goes from our folder.
    if (renameWithFlags(source, target, RENAME_EXCHANGE) == 0) {
        removeItem(from);
        return true;
    }
    if (errno != EINVAL)
        return fail(error, QStringLiteral("%1: %2").arg(to, errnoText(errno)));
    if (!removeItem(to))
        return fail(error, QStringLiteral("%1: %2").arg(to, errnoText(errno)));
    return installItem(from, to, error);
}

bool replaceFile(const QString &path, const QByteArray &bytes, mode_t mode, QString *error)
{
    if (const std::optional<QString> refusal = replaceRefusal(path))
        return fail(error, QStringLiteral("%1: %2").arg(path, *refusal));
    const QFileInfo info(path);
    UniqueFd fd;
    QByteArray temporary;
    for (int attempt = 0; attempt < kTemporaryNameAttempts && !fd; ++attempt) {
        temporary = native(info.absolutePath() + QStringLiteral("/.") + info.fileName() + u'.'
                           + unpredictableName(kTemporaryNameLength));
        fd.reset(::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kPrivateFileMode));
        if (!fd && errno != EEXIST)
            break;
    }
    if (!fd)
        return fail(error, QStringLiteral("%1: %2").arg(info.absolutePath(), errnoText(errno)));
    const bool written = writeAll(fd.get(), bytes) && ::fchmod(fd.get(), mode) == 0 && ::fsync(fd.get()) == 0;
    const int writeError = errno;
    if (!fd.close() || !written) {
        ::unlink(temporary.constData());
        return fail(error, QStringLiteral("%1: %2").arg(path, errnoText(written ? errno : writeError)));
    }
    // rename() replaces a name, a link at it included, and never writes through it.
    if (::rename(temporary.constData(), native(path).constData()) != 0) {
        const int renameError = errno;
        ::unlink(temporary.constData());
        return fail(error, QStringLiteral("%1: %2").arg(path, errnoText(renameError)));
    }
    return true;
}

bool writeAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

bool removeItem(const QString &path)
{
    struct stat info
    {};
    if (::lstat(native(path).constData(), &info) != 0)
        return errno == ENOENT;
    if (S_ISDIR(info.st_mode)) {
        // QDir walks without following links inside; the folder itself is no link here.
        return QDir(path).removeRecursively();
    }
    return ::unlink(native(path).constData()) == 0;
}

} // namespace platform::safefile
