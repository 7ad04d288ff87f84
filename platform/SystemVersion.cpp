#include "platform/SystemVersion.h"
#include "platform/SystemVersion_p.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <mutex>
#include <optional>

namespace platform {

namespace {
std::mutex g_mutex;
// Set by a test: the version to read, or nullopt for one that cannot be read.
std::optional<std::optional<SystemVersion>> g_override;

// The AppKit version that shipped with each 10.x release (the lowest of the release).
constexpr double kAppKitByMinor[] = {577, 620, 663, 743, 824, 949, 1038, 1138, 1187, 1265, 1343};
constexpr int kDigitCap = 9; // Gestalt packs minor and bugfix into one hex digit each

SystemVersion fromEnvironment()
{
    SystemVersion v; // 10.9: droplets are bundles, no AppleTalk, newer folder layout
    const QByteArray env = qgetenv("LOBPRESS_SYSTEM_VERSION");
    if (!env.isEmpty()) {
        const QList<QByteArray> parts = env.split('.');
        v.major = parts.value(0).toInt();
        v.minor = parts.value(1).toInt();
        v.bugfix = parts.value(2).toInt();
    }
    return v;
}
} // namespace

unsigned SystemVersion::gestaltValue() const
{
    const unsigned maj = unsigned(major);
    const unsigned min = unsigned(std::min(minor, kDigitCap));
    const unsigned bug = unsigned(std::min(bugfix, kDigitCap));
    return ((maj / 10) << 12) | ((maj % 10) << 8) | (min << 4) | bug;
}

double SystemVersion::appKitVersion() const
{
    if (major != 10 || minor < 0)
        return kAppKitByMinor[std::size(kAppKitByMinor) - 1];
    const auto index = std::min<size_t>(size_t(minor), std::size(kAppKitByMinor) - 1);
    return kAppKitByMinor[index];
}

std::optional<SystemVersion> readSystemVersion()
{
    std::lock_guard lock(g_mutex);
    return g_override ? *g_override : fromEnvironment();
}

SystemVersion systemVersion()
{
    return readSystemVersion().value_or(SystemVersion());
}

void setSystemVersionForTesting(std::optional<SystemVersion> version)
{
    std::lock_guard lock(g_mutex);
    g_override = version;
}

void resetSystemVersionForTesting()
{
    std::lock_guard lock(g_mutex);
    g_override.reset();
}

} // namespace platform
