#pragma once
// The system version the code branches on. Linux answers a fixed modern version
// (droplets are bundles, no AppleTalk browsing, the newer folder layout); tests
// override it to reach the older branches. LOBPRESS_SYSTEM_VERSION (e.g. "10.4.11")
// overrides it for a whole process.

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

SystemVersion systemVersion();
void setSystemVersionForTesting(const SystemVersion &version);
void resetSystemVersionForTesting();

/// A Gestalt call that fails (tests only): osVersionFromGestaltManager answers 0.
bool gestaltFailsForTesting();
void setGestaltFailsForTesting(bool fails);

} // namespace platform
