#pragma once
// The launcher's read limits for its print-server requests. The launcher only asks
// a server for its printer list while the user waits in a dialog, so it gives up
// on a silent server after 5 s (the main application waits 60 s for a job reply).

#include "Common/cgi/OVHTTPRequest.h"

#include <chrono>

namespace lobgate {

/// 5 s for the first byte of a reply, 10 s of silence once it has begun.
inline constexpr OVHTTPReadLimits kLauncherReadLimits{std::chrono::seconds(5), std::chrono::seconds(10)};

/// Every request this process makes from now on reads with the launcher's limits.
void useLauncherReadLimits();

} // namespace lobgate
