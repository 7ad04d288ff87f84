#include "droplet-maker/lib/HandOffFile.h"

#include "platform/MacJapanese.h"
#include "platform/TextEncoding.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lobforge {

namespace {

constexpr mode_t kWritableByOthers = S_IWGRP | S_IWOTH;
constexpr uid_t kRoot = 0;

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

/// Closes the descriptor when it goes.
struct Descriptor
{
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

std::optional<QByteArray> readHandOffFile(const QString &path, qint64 limit, QString *error)
{
    auto refuse = [&](const QString &reason) -> std::optional<QByteArray> {
        if (error)
            *error = reason;
        return std::nullopt;
    };
    const QString folder = QFileInfo(path).absolutePath();
    struct stat folderInfo
    {};
    if (::lstat(QFile::encodeName(folder).constData(), &folderInfo) != 0)
        return refuse(systemError());
    if (!S_ISDIR(folderInfo.st_mode))
        return refuse(QStringLiteral("its folder is reached through a symbolic link"));
    if ((folderInfo.st_uid != ::getuid() && folderInfo.st_uid != kRoot) || (folderInfo.st_mode & kWritableByOthers))
        return refuse(QStringLiteral("its folder may be written by another user"));

    Descriptor file{::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)};
    if (file.fd < 0)
        return refuse(errno == ELOOP ? QStringLiteral("it is a symbolic link") : systemError());
    struct stat info
    {};
    if (::fstat(file.fd, &info) != 0)
        return refuse(systemError());
    if (!S_ISREG(info.st_mode))
        return refuse(QStringLiteral("it is not a regular file"));
    if (info.st_uid != ::getuid())
        return refuse(QStringLiteral("it belongs to another user"));
    if (info.st_mode & kWritableByOthers)
        return refuse(QStringLiteral("it may be written by another user"));
    if (info.st_size > limit)
        return refuse(QStringLiteral("it is larger than %1 bytes").arg(limit));

    QByteArray bytes(qsizetype(info.st_size), Qt::Uninitialized);
    qsizetype read = 0;
    while (read < bytes.size()) {
        const ssize_t n = ::read(file.fd, bytes.data() + read, size_t(bytes.size() - read));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return refuse(systemError());
        if (n == 0)
            break;
        read += n;
    }
    bytes.truncate(read);
    return bytes;
}

std::optional<QString> handOffText(const QByteArray &bytes)
{
    const platform::TextEncoding encoding = platform::defaultCStringEncoding();
    if (encoding != platform::TextEncoding::MacJapanese)
        return platform::decode(bytes, encoding);
    QByteArray unmarked = bytes;
    for (qsizetype i = 0; i < unmarked.size(); ++i) {
        if (platform::macjapanese::isDoubleByteLead(static_cast<unsigned char>(unmarked.at(i))))
            ++i;
        else if (unmarked.at(i) == platform::macjapanese::kScriptBackslashByte)
            unmarked[i] = platform::macjapanese::kYenByte;
    }
    return platform::decode(unmarked, encoding);
}

} // namespace lobforge
