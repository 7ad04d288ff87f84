#pragma once
// Whether a file we are about to run or load may be trusted. Its code runs with
// the user's rights, so nobody but the user who installed the application (or
// root) may have been able to change it: the file must be owned by that user or
// root and writable by nobody else. The plug-in host and the AppleTalk tool
// wrapper share this one rule.

#include <QString>
#include <optional>
#include <sys/types.h>

namespace platform {

/// Why `path` may not be trusted, or nullopt when it may. The file a symbolic link
/// names is what counts, since that is what the loader reads.
std::optional<QString> untrustedPathReason(const QString &path, uid_t installingUser);

/// The owner of a path; nullopt when it cannot be examined.
std::optional<uid_t> ownerOfPath(const QString &path);

} // namespace platform
