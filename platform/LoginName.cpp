#include "platform/LoginName.h"

#include <cerrno>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {
// What to start with when the system names no size for a password entry.
constexpr long kFallbackEntrySize = 16384;
// A name service that keeps asking for more is not followed past this.
constexpr size_t kMaxEntrySize = 1024 * 1024;
} // namespace

QString loginName()
{
    long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(static_cast<size_t>(suggested > 0 ? suggested : kFallbackEntrySize));
    for (;;) {
        passwd entry{};
        passwd *result = nullptr;
        const int error = getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &result);
        if (error == 0 && result && result->pw_name)
            return QString::fromLocal8Bit(result->pw_name);
        if (error != ERANGE || buffer.size() * 2 > kMaxEntrySize)
            break;
        buffer.resize(buffer.size() * 2);
    }
    return qEnvironmentVariable("USER");
}

} // namespace platform
