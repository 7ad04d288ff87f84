/*
 * Reads a document through one descriptor that stays open for the object's life. The order of
 * calls is open(), measure(), readExactly() until length() bytes are read, then endsAtItsLength().
 * Measuring again rewinds to the start.
 */
#include "Lobpress/jobs/JobDocument.h"

#include "platform/RegularFile.h"

#include <QFile>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

std::unique_ptr<JobDocument> JobDocument::open(const QString &path)
{
    if (path.isEmpty())
        return nullptr;
    // The user's own document, wherever a link to it leads: only its kind is checked.
    platform::safefile::RegularFile file = platform::safefile::openRegularFile(path, {});
    if (!file)
        return nullptr;
    // The constructor is private, which rules out std::make_unique. The object takes over the
    // descriptor.
    return std::unique_ptr<JobDocument>(new JobDocument(std::move(file.fd)));
}

quint64 JobDocument::measure()
{
    struct stat info
    {};
    // A failed fstat and an empty document both give 0.
    m_length = ::fstat(m_fd.get(), &info) == 0 && info.st_size > 0 ? quint64(info.st_size) : 0;
    m_position = 0;
    ::lseek(m_fd.get(), 0, SEEK_SET);
    return m_length;
}

// Device and inode together identify a file. stat() follows links, and a path that leads nowhere
// gives false.
bool JobDocument::isSameFileAs(const QString &path) const
{
    struct stat opened
    {};
    struct stat named
    {};
    return ::fstat(m_fd.get(), &opened) == 0 && ::stat(QFile::encodeName(path).constData(), &named) == 0
           && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

bool JobDocument::readExactly(char *data, qint64 size)
{
    qint64 done = 0;
    while (done < size) {
        // A read may return less than asked: for 10 bytes, 6 and then 4 take two rounds.
        const ssize_t n = ::read(m_fd.get(), data + done, size_t(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false; // a read error, or the end came early
        done += n;
    }
    // Counted only for a complete block. After a false the descriptor may stand further on than
    // m_position, so measure() must come before another read.
    m_position += quint64(done);
    return true;
}

// Tries to read one byte more: 0 means the end, while a byte or an error gives false.
bool JobDocument::endsAtItsLength()
{
    char extra = 0;
    for (;;) {
        const ssize_t n = ::read(m_fd.get(), &extra, 1);
        if (n < 0 && errno == EINTR)
            continue;
        return n == 0;
    }
}
