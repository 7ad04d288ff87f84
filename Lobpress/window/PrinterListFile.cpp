#include "Lobpress/window/PrinterListFile.h"

#include "Common/BundleSupport.h"
#include "Common/DestinationInfo.h"
#include "platform/SettingsFolders.h"

#include <QByteArray>
#include <QStringDecoder>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lobpress::window {

namespace {

const QString kFileNamePrefix = QStringLiteral("/__VKTL_PRINTER_LIST_");

/// Closes the descriptor when reading ends, whichever way.
class FileDescriptor
{
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

PrinterListFile::Result refused(const char *reasonKey, const QString &path)
{
    PrinterListFile::Result result;
    result.error = BSLocalizedString(reasonKey).replace(QStringLiteral("%@"), path);
    return result;
}

bool namesDestination(const QString &line)
{
    const DestinationInfoPtr destination = DestinationInfo::destinationInfoWithString(line);
    return destination && !destination->nbpZone().isEmpty() && !destination->nbpType().isEmpty()
           && !destination->nbpObject().isEmpty();
}

} // namespace

QString PrinterListFile::pathPrefix()
{
    return platform::folders::varTmp() + kFileNamePrefix;
}

bool PrinterListFile::isPrinterListPath(const QString &path)
{
    return path.startsWith(pathPrefix(), Qt::CaseSensitive);
}

PrinterListFile::Result PrinterListFile::read(const QString &path)
{
    // O_NOFOLLOW refuses a symbolic link planted under the expected name; O_NONBLOCK
    // keeps a FIFO from blocking the open before fstat() can refuse it.
    const QByteArray native = path.toLocal8Bit();
    const FileDescriptor fd(::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0)
        return refused("The printer list %@ cannot be read.", path);
    struct stat status = {};
    if (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return refused("The printer list %@ is not a regular file.", path);
    if (status.st_uid != ::geteuid())
        return refused("The printer list %@ belongs to another user.", path);
    if (status.st_size > kMaxBytes)
        return refused("The printer list %@ is too large.", path);

    QByteArray bytes;
    bytes.resize(qsizetype(kMaxBytes) + 1);
    qsizetype filled = 0;
    while (filled < bytes.size()) {
        const ssize_t got = ::read(fd.get(), bytes.data() + filled, size_t(bytes.size() - filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return refused("The printer list %@ cannot be read.", path);
        if (got == 0)
            break;
        filled += got;
    }
    if (filled > kMaxBytes) // it grew after fstat()
        return refused("The printer list %@ is too large.", path);
    bytes.truncate(filled);

    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return refused("The printer list %@ is not UTF-8 text.", path);
    const QStringList lines = text.split(QLatin1Char('\n'));
    if (!namesDestination(lines.constFirst()))
        return refused("The printer list %@ does not name a destination.", path);

    Result result;
    result.ok = true;
    result.lines = lines;
    return result;
}

} // namespace lobpress::window
