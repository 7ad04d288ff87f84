#pragma once
// The application that launched the droplet maker: the application bundle of the
// parent process (Lobpress starts the maker as its child), and its identifier.

#include <QString>
#include <optional>
#include <sys/types.h>

namespace lobforge {

struct ParentProcessInfo
{
    pid_t pid = 0;
    QString applicationPath; ///< the enclosing X.app folder; empty when the program is in none
};

/// The nearest folder above the executable that is an application bundle (a name
/// ending in ".app" with a Contents folder); empty when there is none.
QString enclosingApplicationBundle(const QString &executable);

/// The parent process and its application; nullopt when the parent is gone (the
/// maker was handed to init) or cannot be examined.
std::optional<ParentProcessInfo> parentProcessInfo();

/// The launching application's bundle identifier, with the log lines of each
/// failure; empty when there is none.
QString parentBundleIdentifier();

} // namespace lobforge
