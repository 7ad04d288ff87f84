#pragma once
// Whether a plug-in bundle may be loaded into our process. Its code runs with the
// user's rights, so nobody but the user who installed the application (or root)
// may have been able to change it: every folder from the PlugIns folder down to
// the bundle, its Contents folder, its Info.plist and its shared object must be
// owned by the installing user or root and writable by nobody else.

#include "platform/PathTrust.h"

#include <QString>
#include <optional>
#include <sys/types.h>

namespace lobpress::plugins {

/// Why the bundle at `bundlePath` (below `plugInsFolder`) is refused, or nullopt
/// when it may be loaded. `installingUser` owns the application bundle.
/// `executablePath` is checked when not empty.
std::optional<QString> untrustedBundleReason(const QString &plugInsFolder, const QString &bundlePath,
                                             const QString &executablePath, uid_t installingUser);

/// The owner of a path (the platform's, shared with the AppleTalk tool wrapper).
using platform::ownerOfPath;

} // namespace lobpress::plugins
