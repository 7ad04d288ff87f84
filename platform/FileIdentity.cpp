#include "platform/FileIdentity.h"

#include <QFile>
#include <sys/stat.h>

namespace platform {

namespace {

// Coarser than any file system's time stamps we meet (the kernel's tick, 1 s on some,
// 2 s on FAT): a file whose last change is nearer to our look than this may change
// again without its times moving.
constexpr time_t kUnsettledSeconds = 2;

bool sameTime(const timespec &a, const timespec &b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

} // namespace

std::optional<FileIdentity> FileIdentity::of(const QString &path)
{
    struct stat st
    {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    FileIdentity id;
    id.device = st.st_dev;
    id.inode = st.st_ino;
    id.size = st.st_size;
    id.modified = st.st_mtim;
    id.changed = st.st_ctim;
    id.owner = st.st_uid;
    id.mode = st.st_mode;
    return id;
}

bool FileIdentity::settledBefore(const timespec &moment) const
{
    const timespec &latest = (changed.tv_sec > modified.tv_sec
                              || (changed.tv_sec == modified.tv_sec && changed.tv_nsec > modified.tv_nsec))
                                 ? changed
                                 : modified;
    return latest.tv_sec + kUnsettledSeconds < moment.tv_sec;
}

timespec FileIdentity::now()
{
    timespec t{};
    ::clock_gettime(CLOCK_REALTIME, &t);
    return t;
}

bool operator==(const FileIdentity &a, const FileIdentity &b)
{
    return a.device == b.device && a.inode == b.inode && a.size == b.size && sameTime(a.modified, b.modified)
           && sameTime(a.changed, b.changed) && a.owner == b.owner && a.mode == b.mode;
}

} // namespace platform
