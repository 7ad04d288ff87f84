#pragma once
// Test hooks of the system version: a test reaches the older branches, or a
// version that cannot be read, without changing the environment.

#include "platform/SystemVersion.h"

namespace platform {

/// Until reset, the process reads `version` (nullopt: the version cannot be read).
void setSystemVersionForTesting(std::optional<SystemVersion> version);
void resetSystemVersionForTesting();

} // namespace platform
