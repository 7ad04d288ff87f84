#include "Lobpress/jobs/JobDocument.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::unique_ptr<JobDocument> JobDocument::open(const QString &path)
{
    if (path.isEmpty())
        return nullptr;
    // O_NONBLOCK: opening a FIFO without a writer returns at once instead of waiting.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat info
    {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    // A regular file reads the same either way; blocking reads keep the loops plain.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return std::unique_ptr<JobDocument>(new JobDocument(fd));
}

JobDocument::~JobDocument()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

quint64 JobDocument::measure()
{
    struct stat info
    {};
    m_length = ::fstat(m_fd, &info) == 0 && info.st_size > 0 ? quint64(info.st_size) : 0;
    m_position = 0;
    ::lseek(m_fd, 0, SEEK_SET);
    return m_length;
}

bool JobDocument::isSameFileAs(const QString &path) const
{
    struct stat opened
    {};
    struct stat named
    {};
    return ::fstat(m_fd, &opened) == 0 && ::stat(QFile::encodeName(path).constData(), &named) == 0
           && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

bool JobDocument::readExactly(char *data, qint64 size)
{
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::read(m_fd, data + done, size_t(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false; // a read error, or the end came early
        done += n;
    }
    m_position += quint64(done);
    return true;
}

bool JobDocument::endsAtItsLength()
{
    char extra = 0;
    for (;;) {
        const ssize_t n = ::read(m_fd, &extra, 1);
        if (n < 0 && errno == EINTR)
            continue;
        return n == 0;
    }
}
