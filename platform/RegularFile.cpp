#include "platform/RegularFile.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::safefile {

namespace {

constexpr mode_t kWritableByOthers = S_IWGRP | S_IWOTH;

RegularFile refused(FileRefusal refusal, int error = 0)
{
    RegularFile file;
    file.refusal = refusal;
    file.error = error;
    return file;
}

} // namespace

RegularFile openRegularFile(const QString &path, FileChecks checks, qint64 maxBytes)
{
    Q_ASSERT(!(checks.testFlag(FileCheck::OwnedByEffectiveUser) && checks.testFlag(FileCheck::OwnedByRealUser)));
    // O_NONBLOCK: a FIFO without a writer would block the open before fstat() can
    // refuse it.
    int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;
    if (checks.testFlag(FileCheck::NoFollow))
        flags |= O_NOFOLLOW;
    UniqueFd fd(::open(QFile::encodeName(path).constData(), flags));
    if (!fd) {
        const int error = errno;
        return refused(error == ELOOP && checks.testFlag(FileCheck::NoFollow) ? FileRefusal::SymbolicLink
                                                                              : FileRefusal::CannotOpen,
                       error);
    }
    struct stat info
    {};
    if (::fstat(fd.get(), &info) != 0)
        return refused(FileRefusal::CannotOpen, errno);
    if (!S_ISREG(info.st_mode))
        return refused(FileRefusal::NotRegular);
    if ((checks.testFlag(FileCheck::OwnedByEffectiveUser) && info.st_uid != ::geteuid())
        || (checks.testFlag(FileCheck::OwnedByRealUser) && info.st_uid != ::getuid()))
        return refused(FileRefusal::OtherOwner);
    if (checks.testFlag(FileCheck::NotWritableByOthers) && (info.st_mode & kWritableByOthers))
        return refused(FileRefusal::WritableByOthers);
    if (maxBytes != kNoSizeLimit && info.st_size > maxBytes)
        return refused(FileRefusal::TooLarge);
    // A regular file reads the same either way; blocking reads keep the loops plain.
    if (const int status = ::fcntl(fd.get(), F_GETFL); status >= 0)
        ::fcntl(fd.get(), F_SETFL, status & ~O_NONBLOCK);
    RegularFile file;
    file.fd = std::move(fd);
    file.size = qint64(info.st_size);
    return file;
}

std::optional<QByteArray> readToEnd(const RegularFile &file, qint64 maxBytes, bool *tooLarge)
{
    Q_ASSERT(file && maxBytes >= 0);
    if (tooLarge)
        *tooLarge = false;
    // Room for the size measured at opening and one byte more: that byte tells a
    // file that grew since; past it the buffer grows up to the limit and its byte.
    const qint64 wanted = std::min(file.size, maxBytes) + 1;
    QByteArray bytes(qsizetype(wanted), Qt::Uninitialized);
    qsizetype filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (filled > maxBytes)
                break;
            bytes.resize(qsizetype(std::min<qint64>(qint64(bytes.size()) * 2, maxBytes + 1)));
        }
        const ssize_t got = ::read(file.fd.get(), bytes.data() + filled, size_t(bytes.size() - filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        filled += got;
    }
    if (filled > maxBytes) {
        if (tooLarge)
            *tooLarge = true;
        return std::nullopt;
    }
    bytes.truncate(filled);
    return bytes;
}

} // namespace platform::safefile
