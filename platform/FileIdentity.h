#pragma once
// What a file's stat tells about its content without reading it: device, inode,
// size, change times, owner and mode. Caches keyed on it re-read a file only when it
// changes. A file changed within the file system's time stamp granularity of our
// last look may keep its times, so an identity that recent is "unsettled" and callers
// must not trust it alone (they read the file again).

#include <QString>
#include <optional>
#include <sys/types.h>
#include <time.h>

namespace platform {

struct FileIdentity
{
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};
    uid_t owner = 0;
    mode_t mode = 0;

    /// The identity of the file (the one a symbolic link names); nullopt when it
    /// cannot be examined.
    static std::optional<FileIdentity> of(const QString &path);

    /// Whether the file last changed well before `moment` (a time from now()), so
    /// that a later change is bound to show in its times.
    bool settledBefore(const timespec &moment) const;

    /// The wall clock the file system stamps files with.
    static timespec now();

    friend bool operator==(const FileIdentity &a, const FileIdentity &b);
};

} // namespace platform
