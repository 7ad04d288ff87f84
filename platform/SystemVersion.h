#pragma once
// The system version the code branches on. Linux answers a fixed modern version
// (droplets are bundles, no AppleTalk browsing, the newer folder layout); tests
// override it to reach the older branches (SystemVersion_p.h).
// LOBPRESS_SYSTEM_VERSION (e.g. "10.4.11") overrides it for a whole process.

#include <optional>

namespace platform {

struct SystemVersion
{
    int major = 10;
    int minor = 9;
    int bugfix = 0;

    /// The Gestalt-style value: 0x1068 for 10.6.8 (minor and bugfix capped at 9).
    unsigned gestaltValue() const;
    /// The AppKit version number that goes with the system version (e.g. 1265 for 10.9).
    double appKitVersion() const;
};

/// The system version, or nullopt when it cannot be read (the Gestalt call failed).
std::optional<SystemVersion> readSystemVersion();
/// The system version; the default one when it cannot be read.
SystemVersion systemVersion();

} // namespace platform
